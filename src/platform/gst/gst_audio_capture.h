#pragma once
// Headless audio capture: what the songs would send to the speakers, written in real time to a
// WAV file (44.1 kHz, 16-bit, stereo), so tests can measure what a listener would hear. Each
// song's graph gets `make_sink()` as its audio sink (clocked like a sound card); the capture
// pipeline runs for the whole program and writes silence between songs.
#include <gst/gst.h>

#include <filesystem>
#include <string>

namespace vocari::gst {

class GstAudioCapture {
 public:
  explicit GstAudioCapture(std::filesystem::path wav);
  ~GstAudioCapture();
  GstAudioCapture(const GstAudioCapture&) = delete;
  GstAudioCapture& operator=(const GstAudioCapture&) = delete;

  // Starts writing. False (with error()) when the pipeline cannot be built. UI thread.
  bool start();
  // A new floating sink element for a song's graph, feeding the capture. UI thread.
  GstElement* make_sink() const;
  // Ends the file properly (the WAV header gets its sizes); waits a bounded time. UI thread.
  void finish();

  const std::string& error() const { return error_; }

 private:
  std::filesystem::path wav_;
  std::string channel_;
  GstElement* pipeline_ = nullptr;
  std::string error_;
};

}  // namespace vocari::gst
