#pragma once
// Tempo, echo, bass, treble, dynamic amplification (擴大聲) and the volume balancer (音量平衡).
// User-interface thread.
#include <cstdint>

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects;

class SoundControl {
 public:
  SoundControl(Form1& form, Effects& effects);

  int16_t TempoStep = 0;    // tempo shown to the user, -100 ... +100 in steps of 20
  bool EchoOn = false;      // echo wanted (read by ApplyEcho)
  bool EchoToggle = false;  // state of the echo key
  bool BassOn = false;
  bool AmplifyOn = false;
  bool BalancerOn = false;

  void SlowSpeed();     // F9
  void FastSpeed();     // F11
  void NormalSpeed();   // popup item
  void TrueBass();      // F8
  void ChangeEcho();    // Home
  void ToggleVolume();  // Alt+F11: dynamic amplification
  void SoundOK();       // Ctrl+S: volume balancer

  void ApplyTempo();     // sldTempo to the tempo effect and the playback rate
  void ApplyBass();      // SldTrueBass to the bass effect
  void ApplyEcho();      // EchoOn to the echo effect
  void ApplyTreble();    // TrebleLevel to the treble enhancer
  void ApplyBalancer();  // the balancer's compressor settings

  // Tempo step 0, slider 1000, applied (pause, song start, KeyNormal).
  void TempoOff();
  // Bass switch off, slider 0, applied (song start, KeyNormal).
  void BassOff();

 private:
  void speed_step(int direction);
  Form1& f_;
  Effects& e_;
};

}  // namespace vocari::effects
