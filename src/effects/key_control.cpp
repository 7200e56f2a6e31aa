#include "effects/key_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/form1.h"
#include "effects/dsp/pitch_scale.h"
#include "effects/effects.h"

namespace vocari::effects {

namespace {
constexpr int kNormal = 8;
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

KeyControl::KeyControl(Form1& form, Effects& effects) : f_(form), e_(effects) {}

std::array<int16_t, 17> KeyControl::MakePitchTable() {
  std::array<int16_t, 17> t{};
  for (int k = 0; k < 17; ++k) t[k] = static_cast<int16_t>(std::floor(1000.0 * std::exp2((k - kNormal) / 12.0)));
  return t;
}

void KeyControl::ApplyPitch() {
  // A key step can pass the limits only through the male/female key (which steps by the gender
  // distance from the current step). It is clamped, and the slider's ratio is still applied: the
  // key the user hears must be the key the status line announced.
  if (KeyStep >= 9) KeyStep = 8;
  if (KeyStep < -8) KeyStep = -8;
  const int v = f_.sldPitch.Value;
  auto* pitch = e_.effect<dsp::PitchScale>(EffectChain::kPitchScale);
  if (!pitch) return;
  f_.DoEvents();
  pitch = e_.effect<dsp::PitchScale>(EffectChain::kPitchScale);  // the song may have closed meanwhile
  if (!pitch) return;
  pitch->Pitch(0, v);
  pitch->Pitch(1, v);
  pitch->Enabled(v != 1000);
  // The key change delays the sound; the graph learns the new delay so the picture waits for it.
  if (auto* filter = e_.chain.filter()) {
    const int before = filter->expected_latency_frames();
    filter->update_expected_latency();
    if (filter->expected_latency_frames() != before && e_.LatencyChanged) e_.LatencyChanged();
  }
}

void KeyControl::step(int direction) {
  if (e_.EffectGuardBlocks()) return;
  PitchIndex = static_cast<int16_t>(std::clamp(PitchIndex + direction, 0, 16));
  f_.sldPitch.set(PitchTable[PitchIndex]);
  if (direction > 0 && f_.sldPitch.Value > 1586) f_.sldPitch.set(1587);
  if (direction < 0 && f_.sldPitch.Value < 630) f_.sldPitch.set(629);
  KeyStep = static_cast<int16_t>(KeyStep + direction);
  if (KeyStep > 7) KeyStep = 8;
  if (KeyStep < -7) KeyStep = -8;
  if (KeyStep == 0) {
    f_.ShowMessage("【正常調】");
    f_.sldPitch.set(PitchTable[kNormal]);
    PitchIndex = kNormal;
  } else if (KeyStep > 0) {
    f_.ShowMessage("【聲調】 +" + std::to_string(KeyStep));
  } else {
    f_.ShowMessage("【聲調】 " + std::to_string(KeyStep));
  }
  ApplyPitch();
  f_.Timer2keycode.set_Enabled(true);
}

void KeyControl::KeyUp() { step(+1); }
void KeyControl::KeyDown() { step(-1); }

void KeyControl::ResetKey() {
  KeyStep = 0;
  PitchIndex = kNormal;
  f_.sldPitch.set(PitchTable[kNormal]);
  ApplyPitch();
}

// The male and the female key set the slider straight from the table and leave PitchIndex and
// KeyStep alone, so a later step continues from the old index.
void KeyControl::gender_key(const char* own_sex, int direction, const char* message) {
  if (!e_.SongQueued()) return;
  const int n = f_.settings.GenderKeySteps;
  if (starts_with(trim_blanks(e_.SongSex()), own_sex)) {
    KeyStep = 0;
    f_.sldPitch.set(1000);
    PitchIndex = kNormal;
  } else {
    const int dir = f_.settings.KeySwitchEnabled ? -direction : direction;
    f_.sldPitch.set(PitchTable[std::clamp(kNormal + dir * n, 0, 16)]);
  }
  f_.ShowMessage(message);
  ApplyPitch();
  f_.Timer2keycode.set_Enabled(true);
}

void KeyControl::BoyKey() { gender_key("男", -1, "【男調】"); }
void KeyControl::GirlKey() { gender_key("女", +1, "【女調】"); }

void KeyControl::TuneBoyGirl() {
  if (e_.EffectGuardBlocks()) return;
  f_.KeyIsMale = !f_.KeyIsMale;
  const int n = f_.settings.GenderKeySteps;
  if (f_.KeyIsMale == SongIsMale) {
    // Back to the song's own key.
    f_.sldPitch.set(PitchTable[kNormal]);
    KeyStep = 0;
    PitchIndex = kNormal;
  } else {
    // A male song goes up to a female key, a female song down to a male key; the switch
    // 切換聲調 reverses both.
    int dir = SongIsMale ? +1 : -1;
    if (f_.settings.KeySwitchEnabled) dir = -dir;
    const int index = std::clamp(kNormal + dir * n, 0, 16);
    f_.sldPitch.set(PitchTable[index]);
    KeyStep = static_cast<int16_t>(KeyStep + dir * n);
    PitchIndex = static_cast<int16_t>(index);
  }
  f_.ShowMessage(f_.KeyIsMale ? "【男調】" : "【女調】");
  ApplyPitch();
  f_.Timer2keycode.set_Enabled(true);
}

void KeyControl::SetSongSex() {
  const std::string sex = e_.SongSex();
  if (starts_with(sex, "男")) {
    f_.KeyIsMale = SongIsMale = true;
  } else if (starts_with(sex, "女")) {
    f_.KeyIsMale = SongIsMale = false;
  }
}

void KeyControl::KeyNormal() {
  if (e_.EffectGuardBlocks()) return;
  KeyStep = 0;
  PitchIndex = kNormal;
  f_.ShowMessage("【正常調】-【還原正常值】");
  f_.sldPitch.set(PitchTable[kNormal]);
  ApplyPitch();
  e_.sound.BassOff();
  e_.sound.TempoOff();
  // Practice loop off.
  f_.Check2 = false;
  f_.practice.PracticeOff();
  f_.Timer2.set_Enabled(false);
  // Microphone sensing off.
  f_.MicBufferBytes = 256;
  f_.Check4 = false;
  f_.mic.StopInput();
  e_.sound.EchoOn = false;
  e_.sound.ApplyEcho();
  if (f_.settings.AmplifierSwitch == 0) {
    e_.sound.AmplifyOn = false;
    e_.sound.ToggleVolume();
  }
  f_.Timer2keycode.set_Enabled(true);
}

}  // namespace vocari::effects
