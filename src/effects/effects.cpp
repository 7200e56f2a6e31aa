/*
 * Builds the four operation groups around one Form1, connects each input operation to its handler,
 * and passes mixer, preset and tempo calls on to the platform or to a group. The shared checks
 * read the form's queue lists and text fields, and entry 0 of LstSongPath and LstSex is the song
 * playing. The keys reach no effect operation until attach has wired them.
 */
#include "effects/effects.h"

#include <cmath>

#include "app/form1.h"
#include "queue/reservation_queue.h"

namespace vocari::effects {

std::string trim_blanks(std::string_view s) {
  // Only spaces count as blanks, not tabs; an empty or all-blank input returns an empty string.
  const auto a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  const auto b = s.find_last_not_of(' ');
  // Example: "  ab " gives a = 2 and b = 3, so the length is 2 and the result is "ab".
  return std::string(s.substr(a, b - a + 1));
}

// A negative number brings its own minus sign; zero and positive numbers get a leading space, so
// 60 gives " 60" and 0 gives " 0".
std::string signed_text(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// Example: 50 percent gives 32767.5, which lrint rounds to the even 32768 under the default
// rounding mode.
long mixer_value(int percent) { return std::lrint(percent * 65535.0 / 100.0); }

Effects::Effects(Form1& form)
    : key(form, *this), channels(form, *this), sound(form, *this), volume(form, *this), form_(form) {}

void Effects::attach() {
  input::Operations& ops = form_.input.operations;
  ops.wire(input::Op::KeyUp, [this] { key.KeyUp(); });
  ops.wire(input::Op::KeyDown, [this] { key.KeyDown(); });
  ops.wire(input::Op::KeyNormal, [this] { key.KeyNormal(); });
  ops.wire(input::Op::BoyKey, [this] { key.BoyKey(); });
  ops.wire(input::Op::GirlKey, [this] { key.GirlKey(); });
  ops.wire(input::Op::TuneBoyGirl, [this] { key.TuneBoyGirl(); });
  ops.wire(input::Op::ChangeSong, [this] { channels.ChangeSong(); });
  ops.wire(input::Op::ChangeF1, [this] { channels.ChangeF1(); });
  ops.wire(input::Op::HIFI3DOn, [this] { channels.HIFI3DOn(); });
  ops.wire(input::Op::Mp3Song, [this] { channels.Mp3Song(); });
  ops.wire(input::Op::SlowSpeed, [this] { sound.SlowSpeed(); });
  ops.wire(input::Op::FastSpeed, [this] { sound.FastSpeed(); });
  ops.wire(input::Op::NormalSpeed, [this] { sound.NormalSpeed(); });
  ops.wire(input::Op::TrueBass, [this] { sound.TrueBass(); });
  ops.wire(input::Op::ChangeEcho, [this] { sound.ChangeEcho(); });
  ops.wire(input::Op::ToggleVolume, [this] { sound.ToggleVolume(); });
  ops.wire(input::Op::SoundOK, [this] { sound.SoundOK(); });
  ops.wire(input::Op::VolumeUp, [this] { volume.VolumeUp(); });
  ops.wire(input::Op::VolumeDown, [this] { volume.VolumeDown(); });
  ops.wire(input::Op::VolumeMute, [this] { volume.VolumeMute(); });
}

bool Effects::OpenMixerVolume() { return form_.platform.mixer.OpenMixerVolume(); }

bool Effects::SetMixerVolume(long value) { return form_.platform.mixer.SetMixerVolume(value); }

void Effects::ApplySongPreset() { channels.ApplySongPreset(); }

void Effects::ResetTempo() { sound.TempoOff(); }

void Effects::ApplyVocalRemoval() { channels.ApplyVocalRemoval(); }

bool Effects::SongQueued() const { return queue::SongSum(form_.TxtSongSum) >= 1; }

bool Effects::PlayingKar() const {
  const auto& paths = form_.queue.LstSongPath;
  if (paths.empty()) return false;
  std::string p = trim_blanks(paths.front());
  // A path shorter than three characters cannot end in the extension, and the substr below needs
  // at least three characters.
  if (p.size() < 3) return false;
  p = p.substr(p.size() - 3);
  // Each char is cast to unsigned char before toupper, because a negative char value is undefined
  // for toupper.
  for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return p == "KAR";
}

bool Effects::EffectGuardBlocks() const { return !SongQueued() || PlayingKar(); }

std::string Effects::SongSex() const {
  const auto& sex = form_.queue.LstSex;
  // front() is read only after the empty check.
  return sex.empty() ? std::string() : sex.front();
}

std::string Effects::SongChannel() const { return trim_blanks(form_.TxtSongKey4); }

}  // namespace vocari::effects
