#pragma once
// The sound card's speaker master volume (the song volume is the card's, not the media graph's).
// User-interface thread.

namespace vocari {

class Mixer {
 public:
  virtual ~Mixer() = default;
  // Finds the master playback volume of the default device. False when there is none (a machine
  // without a sound card); later writes then fail.
  virtual bool OpenMixerVolume() = 0;
  // Writes `value` (0 ... 65535, full scale) onto the control's own range. False when no control
  // is open or the write failed.
  virtual bool SetMixerVolume(long value) = 0;
};

}  // namespace vocari
