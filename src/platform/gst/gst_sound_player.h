#pragma once
// Short sounds through GStreamer: one pipeline per sound, torn down when the next sound
// starts or when it has finished. Without a sound device (headless) the sound plays into a
// clocked fakesink, so it takes as long as it would on a speaker.
// Every call is made on the user-interface thread.
#include <gst/gst.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/sound_player.h"

namespace vocari::gst {

class GstSoundPlayer final : public SoundPlayer {
 public:
  explicit GstSoundPlayer(bool headless);
  ~GstSoundPlayer() override;
  GstSoundPlayer(const GstSoundPlayer&) = delete;
  GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;

  void PlayWave(const std::filesystem::path& file) override;
  void Beep(int frequency_hz, int duration_ms) override;
  void Stop() override;

  // True while a sound is still sounding; a finished or failed sound is released here.
  bool playing();
  // Number of sounds started (a missing file starts none).
  int started() const { return started_; }

 private:
  // Builds the description's pipeline with the sink appended and starts it.
  void start(const std::string& description, const std::function<void(GstElement*)>& configure);

  bool headless_;
  GstElement* pipeline_ = nullptr;
  int started_ = 0;
};

}  // namespace vocari::gst
