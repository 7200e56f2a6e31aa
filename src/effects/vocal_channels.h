#pragma once
// Which recorded channel plays (accompaniment or the artist's vocal), plain stereo, vocal
// removal, and the effect preset every song starts with. User-interface thread.

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects;

class VocalChannels {
 public:
  VocalChannels(Form1& form, Effects& effects);

  bool ChannelToggle = false;    // the channel ChangeSong selects next: true right, false left
  bool VocalModeToggle = false;  // state of the mode key, false at start-up
  bool Stereo3DOn = false;       // both recorded channels play as recorded
  bool VocalRemovalOn = false;   // mirrored in Check3

  void ChangeSong();  // F1: the other channel on both speakers
  void ChangeF1();    // X: accompaniment or vocal mode, kept in FONT.INI
  void HIFI3DOn();    // F4: plain stereo on or off
  void Mp3Song();     // Alt+M: vocal removal on or off
  void ApplySongPreset();

  void ApplyChannelOrder();  // sldChannelOrder to the channel-order effect
  void ApplySound3D();       // sldSound3D to the 3D effect
  void ApplyVocalRemoval();  // Check3 to the removal chain

 private:
  void preset_channel();
  Form1& f_;
  Effects& e_;
};

}  // namespace vocari::effects
