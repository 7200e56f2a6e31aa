#pragma once
// The microphone on GStreamer: the default capture device (autoaudiosrc: PulseAudio, PipeWire or
// ALSA, whichever the system has), or a WAV file standing in for it (`--audio-in`), read in real
// time from when the input opens and silent after its end. `GstWaveIn` measures the level of
// each half-second window on the streaming thread and hands it over through one atomic;
// `GstTakeRecorder` records takes of the microphone mixed with what the program plays.
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/wave_in.h"

namespace vocari::gst {

// The one format of the microphone path and of the takes.
inline constexpr const char* kMicFormat = "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved";

// Pipeline text for the microphone feeding the element named `mixer` (an audiomixer): the
// device, or the WAV file `audio_in` with a live silence beside it so the mix goes on in real
// time after the file ends.
std::string microphone_branches(const std::filesystem::path& audio_in, const std::string& mixer);

// Waits a short, bounded time (at most half a second) after `pipeline` was set playing until a tenth
// of a second has flowed or `failed` is set (a device that cannot open reports it only from its streaming thread).
// True when it flows. User-interface thread.
bool starts_flowing(GstElement* pipeline, const std::atomic<bool>& failed);

// Marks the hand-over of objects between their owner and GStreamer's streaming threads so that
// ThreadSanitizer can follow it: those threads come from GLib's pool and are handed work through
// GLib's own queues, which it cannot see. The owner publishes before its pipeline plays and
// collects after it stopped; a streaming callback enters before it touches the object and leaves
// after. One constant-initialised counter for every object (its own construction would be an
// unordered write), changed by read-modify-writes so that every leave is collected.
namespace handover {
inline constinit std::atomic<std::uint64_t> sequence{0};
inline void mark() { sequence.fetch_add(1, std::memory_order_acq_rel); }
inline void publish() { mark(); }
inline void collect() { mark(); }
inline void enter() { mark(); }
inline void leave() { mark(); }
}  // namespace handover

// Stops `pipeline`, detaches its bus's sync handler and releases it; null afterwards.
void release_pipeline(GstElement*& pipeline);

class GstWaveIn final : public WaveIn {
 public:
  // `audio_in` empty: the default capture device.
  explicit GstWaveIn(std::filesystem::path audio_in);
  ~GstWaveIn() override;
  GstWaveIn(const GstWaveIn&) = delete;
  GstWaveIn& operator=(const GstWaveIn&) = delete;

  bool Start() override;
  void Stop() override;
  bool running() const override;
  InputLevel level() const override;

 private:
  // Streaming thread: one block of S16 stereo samples into the window being measured.
  static GstPadProbeReturn on_buffer(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  static GstBusSyncReply on_message(GstBus* bus, GstMessage* message, gpointer self);
  void measure(const std::int16_t* samples, std::size_t count);

  std::filesystem::path audio_in_;
  GstElement* pipeline_ = nullptr;
  // The last window: its number shifted left by 8, its peak in the low 8 bits.
  std::atomic<std::uint64_t> packed_{0};
  std::atomic<bool> failed_{false};
  // The window being measured: the streaming thread's, reset by Start while no pipeline runs.
  int window_peak_ = 0;
  std::int64_t window_frames_ = 0;
};

}  // namespace vocari::gst
