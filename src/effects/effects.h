#pragma once
// The audio effects subsystem: the effect handles of the song playing, the speaker volume, and
// the effect operations the keys reach. User-interface thread.
//
// The operations are split by what they touch: KeyControl (the key), VocalChannels (channels,
// stereo, vocal removal and the per-song preset), SoundControl (tempo, echo, bass, treble,
// loudness and the balancer) and VolumeControl (speaker and background-music volume). Effects
// owns the four and the checks they share.
#include <functional>
#include <string>
#include <string_view>

#include "effects/effect_chain.h"
#include "effects/key_control.h"
#include "effects/sound_control.h"
#include "effects/vocal_channels.h"
#include "effects/volume_control.h"

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects {
 public:
  explicit Effects(Form1& form);
  Effects(const Effects&) = delete;
  Effects& operator=(const Effects&) = delete;

  // Wires every effect operation for the keys, the keypad and the popup menu.
  void attach();

  // The open song's chain (loaded by the media player when a song opens, cleared when it closes).
  EffectChain chain;

  // Last value written to the speaker master volume, 0 ... 65535 (also when no mixer took it).
  long MasterVolume = 0;
  // The platform mixer's master volume control (see platform/mixer.h).
  bool OpenMixerVolume();
  bool SetMixerVolume(long value);

  // Applies the song's stored effect preset; every song load calls it last.
  void ApplySongPreset();
  // Tempo back to normal (the pause key does this before pausing or resuming).
  void ResetTempo();
  // Writes the vocal-removal switch `Check3` to the chain.
  void ApplyVocalRemoval();

  // Where a tempo change goes: the media player plays the graph at this rate, and the audio
  // filter keeps the pitch, so positions, picture and lyrics stay right. Unset: nowhere.
  std::function<void(double rate)> SetPlaybackRate;
  // Called after the key change was switched on or off, which changes the chain's delay: the
  // media player tells its graph (gst::dsp_latency_changed) so the picture re-aligns with the
  // sound. Unset: the delay is picked up at the next latency query.
  std::function<void()> LatencyChanged;

  KeyControl key;
  VocalChannels channels;
  SoundControl sound;
  VolumeControl volume;

  // ---- shared by the operations ----
  // The effect guard: true when effect keys must do nothing (nothing queued, or the song
  // playing is a KAR song).
  bool EffectGuardBlocks() const;
  // At least one song counted in TxtSongSum.
  bool SongQueued() const;
  // Entry 0 of LstSongPath ends in "KAR" (blanks trimmed, any case).
  bool PlayingKar() const;
  // Entry 0 of LstSex (the song's singer group; empty when nothing is queued).
  std::string SongSex() const;
  // The channel text of the current song (TxtSongKey4), blanks trimmed.
  std::string SongChannel() const;
  // The handle at chain position `i` as its type, or null (no song, or no filter in the graph).
  template <typename T>
  T* effect(EffectChain::Index i) const {
    return chain.get<T>(i);
  }
  Form1& form() { return form_; }

 private:
  Form1& form_;
};

// Text helpers shared by the operations.
std::string trim_blanks(std::string_view s);
// A number as the status line prints it: a blank where a positive number has no sign (" 60").
std::string signed_text(long n);
// percent × 65535 ÷ 100 to the nearest integer (halves to even), the mixer's full-scale value.
long mixer_value(int percent);

}  // namespace vocari::effects
