/*
 * Measures the microphone level: Start mixes the input branches into a clock-paced fakesink, and a
 * probe on that sink's pad scans each buffer for its peak. The peak of each window of
 * kWindowFrames frames is published, with a window counter, in one atomic that level() reads on
 * any thread. The bus sync handler only flags errors, which running() and starts_flowing read.
 * microphone_branches, starts_flowing and release_pipeline also serve the take recorder.
 */
#include "platform/gst/gst_wave_in.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/gst/gst_media_graph.h"

namespace vocari::gst {

namespace {
// Frames per published peak, truncated to whole frames.
constexpr std::int64_t kWindowFrames = static_cast<std::int64_t>(44100 * WaveIn::kWindowSeconds);
}  // namespace

std::string microphone_branches(const std::filesystem::path& audio_in, const std::string& mixer) {
  // Each branch ends converted to kMicFormat and queued into the element named by `mixer`.
  const std::string to_mix =
      std::string(" ! audioconvert ! audioresample ! ") + kMicFormat + " ! queue ! " + mixer + ". ";
  if (audio_in.empty()) return "autoaudiosrc" + to_mix;
  gchar* location = g_strescape(audio_in.c_str(), nullptr);
  // A file replaces the device: wavparse reads it, and a live silent source runs beside it, so the
  // mix has a live input as well.
  std::string text = std::string("filesrc location=\"") + location + "\" ! wavparse" + to_mix +
                     "audiotestsrc wave=silence is-live=true" + to_mix;
  g_free(location);
  return text;
}

bool starts_flowing(GstElement* pipeline, const std::atomic<bool>& failed) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  // Polls every 5 ms: false as soon as an error is flagged, true once the position reaches 100 ms
  // or 500 ms pass without an error.
  while (!failed.load(std::memory_order_acquire)) {
    gint64 position = 0;
    // A tenth of a second through, an input that could not open has said so.
    if (gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) && position >= 100 * GST_MSECOND) return true;
    if (std::chrono::steady_clock::now() >= deadline) return true;  // no error: a slow device
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void release_pipeline(GstElement*& pipeline) {
  // NULL comes first so the streaming threads have stopped before the handler and its user pointer
  // are removed.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
  // Taken by reference, so the caller's pointer is cleared.
  pipeline = nullptr;
}

GstWaveIn::GstWaveIn(std::filesystem::path audio_in) : audio_in_(std::move(audio_in)) { ensure_initialised(); }

GstWaveIn::~GstWaveIn() { Stop(); }

bool GstWaveIn::Start() {
  // Already started: reports whether that pipeline is still free of errors.
  if (pipeline_) return running();
  // Reset before the streaming thread starts; after that only measure touches them.
  window_peak_ = 0;
  window_frames_ = 0;
  failed_.store(false, std::memory_order_relaxed);
  // sync=true paces the fakesink to the clock, so the windows follow real time; async=false lets
  // the state change finish without preroll.
  const std::string description = std::string("audiomixer name=mic ! ") + kMicFormat +
                                  " ! fakesink name=level sync=true async=false " +
                                  microphone_branches(audio_in_, "mic");
  GError* err = nullptr;
  pipeline_ = gst_parse_launch(description.c_str(), &err);
  if (err) g_error_free(err);
  if (!pipeline_) return false;
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, &GstWaveIn::on_message, this, nullptr);
  gst_object_unref(bus);
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "level");
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  // Sees every mixed buffer as it reaches the sink.
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &GstWaveIn::on_buffer, this, nullptr);
  gst_object_unref(pad);
  gst_object_unref(sink);
  handover::publish();
  // A live input never prerolls, so this returns without waiting for the device.
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE ||
      !starts_flowing(pipeline_, failed_)) {
    Stop();
    return false;
  }
  return true;
}

void GstWaveIn::Stop() {
  if (!pipeline_) return;
  release_pipeline(pipeline_);
  handover::collect();
}

bool GstWaveIn::running() const { return pipeline_ && !failed_.load(std::memory_order_acquire); }

InputLevel GstWaveIn::level() const {
  const std::uint64_t packed = packed_.load(std::memory_order_acquire);
  // Low 8 bits are the peak, the rest the window counter: 0x540 reads as peak 64, window 5.
  return {static_cast<int>(packed & 0xff), packed >> 8};
}

// Streaming thread: only a flag; the user-interface thread sees it through running().
GstBusSyncReply GstWaveIn::on_message(GstBus*, GstMessage* message, gpointer self) {
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
    auto* in = static_cast<GstWaveIn*>(self);
    handover::enter();
    in->failed_.store(true, std::memory_order_release);
    handover::leave();
  }
  // A dropped message is the handler's to release: it holds its sender, the whole pipeline.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

GstPadProbeReturn GstWaveIn::on_buffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    auto* in = static_cast<GstWaveIn*>(self);
    handover::enter();
    in->measure(reinterpret_cast<const std::int16_t*>(map.data), map.size / sizeof(std::int16_t));
    handover::leave();
    gst_buffer_unmap(buffer, &map);
  }
  return GST_PAD_PROBE_OK;
}

// 16-bit samples on the scale of 8-bit PCM: the high byte's distance from the middle (0 ... 128).
void GstWaveIn::measure(const std::int16_t* samples, std::size_t count) {
  // Samples are interleaved stereo pairs; a lone trailing sample is skipped, and the peak and
  // frame count carry over between buffers.
  for (std::size_t i = 0; i + 1 < count; i += 2) {
    for (int c = 0; c < 2; ++c) {
      // The high byte as a signed value: -32768 gives 128, 32767 gives 127, -1 gives 1.
      const int level = std::abs(samples[i + c] >> 8);
      if (level > window_peak_) window_peak_ = level;
    }
    if (++window_frames_ == kWindowFrames) {
      // Only this thread stores packed_, so a relaxed load of its own value suffices; the counter
      // goes up by one per window.
      const std::uint64_t window = (packed_.load(std::memory_order_relaxed) >> 8) + 1;
      packed_.store(window << 8 | static_cast<std::uint64_t>(window_peak_), std::memory_order_release);
      window_peak_ = 0;
      window_frames_ = 0;
    }
  }
}

}  // namespace vocari::gst
