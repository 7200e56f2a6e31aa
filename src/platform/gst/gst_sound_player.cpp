/*
 * Plays one short sound at a time: PlayWave and Beep stop the previous sound, then pass a pipeline
 * description and a configure callback to start, which links a sink after the element named "out"
 * and starts it on the speakers, falling back to a clocked fakesink when the pipeline will not
 * play. The one live pipeline stays in pipeline_ until Stop, the destructor, or playing() finding
 * its end or an error on the bus.
 */
#include "platform/gst/gst_sound_player.h"

#include <cstdio>
#include <functional>
#include <system_error>

namespace vocari::gst {

namespace {
constexpr int kBeepRate = 44100;
}  // namespace

GstSoundPlayer::GstSoundPlayer(bool headless, std::function<GstElement*()> sink_factory)
    : headless_(headless), sink_factory_(std::move(sink_factory)) {
  GError* error = nullptr;
  // A failed init is only reported on stderr; construction goes on.
  if (!gst_init_check(nullptr, nullptr, &error)) {
    std::fprintf(stderr, "vocari: no sounds: %s\n", error ? error->message : "GStreamer cannot start");
    if (error) g_error_free(error);
  }
}

GstSoundPlayer::~GstSoundPlayer() { Stop(); }

void GstSoundPlayer::Stop() {
  if (!pipeline_) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
}

GstElement* GstSoundPlayer::make_sink(bool fake) const {
  // A factory sink wins on both passes of start, so `fake` only chooses between the speakers and
  // the fakesink.
  if (sink_factory_)
    if (GstElement* sink = sink_factory_()) return sink;
  if (!fake) return gst_element_factory_make("autoaudiosink", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink) g_object_set(sink, "sync", TRUE, nullptr);
  return sink;
}

void GstSoundPlayer::start(const std::string& description, const std::function<void(GstElement*)>& configure) {
  // Headless, the first pass already uses the fakesink and its failure returns; otherwise the
  // second pass is the fakesink fallback after the speakers fail to reach PLAYING. Parse, lookup,
  // add or link failures return at once without a retry.
  for (const bool fake : {headless_, true}) {
    GError* error = nullptr;
    GstElement* p = gst_parse_launch(description.c_str(), &error);
    GstElement* out = p ? gst_bin_get_by_name(GST_BIN(p), "out") : nullptr;
    GstElement* sink = error || !out ? nullptr : make_sink(fake);
    if (error) g_error_free(error);
    // gst_bin_add takes the floating sink; only when it refuses is the sink released here.
    const bool added = sink && gst_bin_add(GST_BIN(p), sink);
    if (sink && !added) gst_object_unref(sink);
    if (!added || !gst_element_link(out, sink)) {
      if (out) gst_object_unref(out);
      if (p) gst_object_unref(p);
      return;
    }
    gst_object_unref(out);
    if (configure) configure(p);
    if (gst_element_set_state(p, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
      pipeline_ = p;
      ++started_;
      return;
    }
    // No usable sound device: play into the clocked fakesink instead.
    gst_element_set_state(p, GST_STATE_NULL);
    gst_object_unref(p);
    if (fake) return;
  }
}

void GstSoundPlayer::PlayWave(const std::filesystem::path& file) {
  Stop();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return;  // a missing file is silent
  start("filesrc name=src ! decodebin ! audioconvert ! audioresample name=out", [&](GstElement* p) {
    GstElement* src = gst_bin_get_by_name(GST_BIN(p), "src");
    g_object_set(src, "location", file.c_str(), nullptr);
    gst_object_unref(src);
  });
}

void GstSoundPlayer::Beep(int frequency_hz, int duration_ms) {
  Stop();
  if (frequency_hz <= 0 || duration_ms <= 0) return;
  // One buffer of this many samples (num-buffers=1) sets the tone's length: 200 ms gives 44100 ×
  // 200 / 1000 = 8820 samples, after which the source ends the stream.
  const int samples = kBeepRate * duration_ms / 1000;
  start("audiotestsrc name=src wave=sine ! audio/x-raw,rate=" + std::to_string(kBeepRate) +
            ",channels=1 ! audioconvert ! audioresample name=out",
        [&](GstElement* p) {
          GstElement* src = gst_bin_get_by_name(GST_BIN(p), "src");
          g_object_set(src, "freq", static_cast<double>(frequency_hz), "samplesperbuffer", samples, "num-buffers", 1,
                       nullptr);
          gst_object_unref(src);
        });
}

bool GstSoundPlayer::playing() {
  if (!pipeline_) return false;
  GstBus* bus = gst_element_get_bus(pipeline_);
  // Does not block; gst_bus_pop_filtered discards messages of other types, and a pending EOS or
  // error means the sound is over, so the pipeline is released.
  GstMessage* msg = gst_bus_pop_filtered(bus, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  gst_object_unref(bus);
  if (!msg) return true;
  gst_message_unref(msg);
  Stop();
  return false;
}

}  // namespace vocari::gst
