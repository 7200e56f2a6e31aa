#pragma once
// The audio effects subsystem: the effect handles of the song playing, the speaker volume, and
// the effect operations the keys reach. User-interface thread.
#include <functional>

#include "effects/effect_chain.h"

namespace vocari {
class Form1;
}

namespace vocari::effects {

class Effects {
 public:
  explicit Effects(Form1& form) : form_(form) {}

  // The open song's chain (loaded by the media player when a song opens, cleared when it closes).
  EffectChain chain;

  // Last value written to the speaker master volume, 0 ... 65535.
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

 private:
  Form1& form_;
};

}  // namespace vocari::effects
