#pragma once
// Takes on GStreamer: the microphone (see gst_wave_in.h) and what the program plays, mixed by
// running time in one audiomixer and written by wavenc to a scratch file, which is completed and
// renamed when the take is saved. The program's sound arrives on an interaudio channel that
// the song output feeds (`program_tap`): a live source timestamps its buffers with their capture
// time less the latency it reports, so the mixer lines the voice up with the music.
#include <gst/gst.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/gst/gst_wave_in.h"
#include "platform/wave_in.h"

namespace vocari::gst {

// A new floating sink bin for the songs' audio: `sink` (an element description) plays it as
// before, and a copy goes to the interaudio `channel` the takes record from.
GstElement* program_tap_sink(const std::string& sink, const std::string& channel);

// Sets the sizes in a WAV file's RIFF and data headers from the file's length (a take cut short
// by a lost device or a stalled end). False when the file is no RIFF WAVE file.
bool complete_wav_sizes(const std::filesystem::path& file);

class GstTakeRecorder final : public TakeRecorder {
 public:
  // `audio_in` empty: the default capture device. `program_channel` empty: the microphone only.
  GstTakeRecorder(std::filesystem::path audio_in, std::string program_channel);
  ~GstTakeRecorder() override;
  GstTakeRecorder(const GstTakeRecorder&) = delete;
  GstTakeRecorder& operator=(const GstTakeRecorder&) = delete;

  TakeStart Start(const std::filesystem::path& scratch) override;
  bool Save(const std::filesystem::path& file) override;
  bool SaveLeftover(const std::filesystem::path& scratch, const std::filesystem::path& file) override;
  bool recording() const override { return pipeline_ != nullptr; }
  bool input_lost() const override { return pipeline_ && lost_.load(std::memory_order_acquire); }
  TakeStatus status() const override;

 private:
  static GstBusSyncReply on_message(GstBus* bus, GstMessage* message, gpointer self);
  // Ends the pipeline; true when the file got its end (EOS reached the file).
  bool finish();

  std::filesystem::path audio_in_;
  std::string program_channel_;
  std::filesystem::path scratch_;
  GstElement* pipeline_ = nullptr;
  std::atomic<bool> lost_{false};
  std::atomic<bool> ended_{false};
};

}  // namespace vocari::gst
