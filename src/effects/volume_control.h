#pragma once
// The song volume (the sound card's speaker master volume through the mixer port), the mute key,
// and the background-music volume that moves with it. User-interface thread.
#include <functional>

#include "app/shared_state.h"

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects;

class VolumeControl {
 public:
  VolumeControl(Form1& form, Effects& effects);

  Slider V1{0, 100, 80};    // background-music volume in percent, moved with sldVolume
  bool MuteToggle = false;  // true: muted
  int MixerPercent = 0;     // percentage the mute key wrote last
  // The background music's master volume as the volume keys set it: V1 × 42 − 3000 (−3000 at 0,
  // 1200 at 100), V1 taken before the key moved it. The background-music player reads it when it
  // starts and gets each change through MidiMasterVolumeChanged.
  long MidiMasterVolume = 80 * 42 - 3000;
  std::function<void(long)> MidiMasterVolumeChanged;
  // The mute key pauses the background music; unmuting while idle starts a new piece. Set by the
  // background-music player; unset: nothing to pause.
  std::function<void()> PauseMidi;
  std::function<void()> RestartIdleMusic;

  void VolumeUp();    // keypad +
  void VolumeDown();  // keypad −
  void VolumeMute();  // keypad *
  // sldVolume, clamped to 0 ... 100, to the mixer (song start).
  void ApplyVolume();

 private:
  void step(int direction);
  void write_mixer(int percent);
  Form1& f_;
  Effects& e_;
};

}  // namespace vocari::effects
