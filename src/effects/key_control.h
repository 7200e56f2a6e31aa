#pragma once
// The song's key: semitone steps, the song's own key, and the male and female keys, applied by
// the pitch-scale effect as a frequency ratio in thousandths. User-interface thread.
#include <array>
#include <cstdint>

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects;

class KeyControl {
 public:
  KeyControl(Form1& form, Effects& effects);

  // Ratios for -8 ... +8 semitones: 1000 × 2^((k − 8) ÷ 12), fraction dropped (629 ... 1587).
  static std::array<int16_t, 17> MakePitchTable();
  const std::array<int16_t, 17> PitchTable = MakePitchTable();

  int16_t PitchIndex = 8;   // entry of PitchTable the up and down steps move from
  int16_t KeyStep = 0;      // semitones shown to the user, -8 ... +8
  bool SongIsMale = false;  // the song's own singer group at load

  void KeyUp();        // F5
  void KeyDown();      // F6
  void KeyNormal();    // F7: the song's key and every other effect back to normal
  void BoyKey();       // Ctrl+M
  void GirlKey();      // Ctrl+W, Ctrl+B
  void TuneBoyGirl();  // End: switch between the male and the female key
  // Writes sldPitch to the pitch-scale effect (the slider's change handler).
  void ApplyPitch();
  // The song's own key without a message (song start).
  void ResetKey();
  // KeyIsMale and SongIsMale from the song's singer group (song start).
  void SetSongSex();

 private:
  void step(int direction);
  void gender_key(const char* own_sex, int direction, const char* message);
  Form1& f_;
  Effects& e_;
};

}  // namespace vocari::effects
