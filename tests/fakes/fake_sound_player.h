/*
 * Each call appends one Sound to played, leaving the fields it does not use empty or zero. A stop
 * is therefore an entry too, and tests can compare the whole sequence.
 */
#pragma once
// Records what was played, in order.
#include <string>
#include <vector>

#include "platform/sound_player.h"

namespace vocari::fakes {

class FakeSoundPlayer final : public SoundPlayer {
 public:
  struct Sound {
    std::string kind;  // "wave", "beep" or "stop"
    std::filesystem::path file;
    int frequency_hz = 0, duration_ms = 0;
  };
  void PlayWave(const std::filesystem::path& file) override { played.push_back({"wave", file, 0, 0}); }
  void Beep(int frequency_hz, int duration_ms) override { played.push_back({"beep", {}, frequency_hz, duration_ms}); }
  void Stop() override { played.push_back({"stop", {}, 0, 0}); }

  std::vector<Sound> played;
};

}  // namespace vocari::fakes
