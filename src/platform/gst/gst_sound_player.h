#pragma once
// Short sounds through GStreamer: one pipeline per sound, torn down when the next sound
// starts or when it has finished. Without a sound device (headless) the sound plays into a
// clocked fakesink, so it takes as long as it would on a speaker, or into the sink the owner
// makes (the headless audio capture).
// Every call is made on the user-interface thread.
#include <gst/gst.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/sound_player.h"

namespace vocari::gst {

class GstSoundPlayer final : public SoundPlayer {
 public:
  // `sink_factory` (optional) makes each sound's sink, a new floating element per call; when it
  // is missing or returns null the speakers (headless: a clocked fakesink) are used.
  explicit GstSoundPlayer(bool headless, std::function<GstElement*()> sink_factory = {});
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
  // Builds the description's pipeline (its last element named "out") with a sink linked after
  // it, and starts it.
  void start(const std::string& description, const std::function<void(GstElement*)>& configure);
  // The sink for the next sound: the factory's, the speakers', or a clocked fakesink.
  GstElement* make_sink(bool fake) const;

  bool headless_;
  std::function<GstElement*()> sink_factory_;
  GstElement* pipeline_ = nullptr;
  int started_ = 0;
};

}  // namespace vocari::gst
