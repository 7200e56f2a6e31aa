#pragma once
// Short sounds: the key clicks, the applause and the start-up sound (WAV files), and the
// beep of the erase key. One sound at a time: starting a sound cuts off the one playing.
// Every call returns at once and runs on the user-interface thread.
#include <filesystem>

namespace vocari {

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Plays a WAV file. A missing or unreadable file plays nothing (and still cuts off the
  // sound that was playing).
  virtual void PlayWave(const std::filesystem::path& file) = 0;
  // A sine tone of `frequency_hz` for `duration_ms`.
  virtual void Beep(int frequency_hz, int duration_ms) = 0;
  // Silences the sound playing, if any.
  virtual void Stop() = 0;
};

}  // namespace vocari
