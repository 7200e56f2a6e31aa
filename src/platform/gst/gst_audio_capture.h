#pragma once
// Headless audio capture: everything the program would send to the speakers, mixed and written
// in real time to a WAV file (44.1 kHz, 16-bit, stereo), so tests can measure what a listener
// would hear. Each sound source (the songs, the short sounds, the background music) feeds its
// own input of a mixer through `make_sink()`, clocked like a sound card; the capture pipeline
// runs for the whole program and writes silence while nothing sounds. The file is written as
// "NAME.part" beside it and renamed, its sizes set, when it is complete: a killed program
// leaves the part file, never a WAV file whose header does not match its data.
#include <gst/gst.h>

#include <filesystem>
#include <string>

namespace vocari::gst {

enum class CaptureInput { Songs, Sounds, Music };

class GstAudioCapture {
 public:
  explicit GstAudioCapture(std::filesystem::path wav);
  ~GstAudioCapture();
  GstAudioCapture(const GstAudioCapture&) = delete;
  GstAudioCapture& operator=(const GstAudioCapture&) = delete;

  // Starts writing. False (with error()) when the pipeline cannot be built. UI thread.
  bool start();
  // A new floating sink element feeding `input` of the mix. One sink per input sounds at a
  // time (a new song's sink replaces the last one's). UI thread.
  GstElement* make_sink(CaptureInput input = CaptureInput::Songs) const;
  // The interaudio channel that carries the mix on to the takes (see gst_take_recorder.h).
  std::string program_channel() const { return channel_ + "-program"; }
  // Ends the file properly (the WAV header gets its sizes) and gives it its name; waits a
  // bounded time. UI thread.
  void finish();

  const std::string& error() const { return error_; }

 private:
  std::string channel(CaptureInput input) const;

  std::filesystem::path wav_;
  std::filesystem::path part_;  // what is written until the file is complete
  std::string channel_;
  GstElement* pipeline_ = nullptr;
  std::string error_;
};

}  // namespace vocari::gst
