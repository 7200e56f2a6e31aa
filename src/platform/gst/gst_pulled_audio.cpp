#include "platform/gst/gst_pulled_audio.h"

#include <gst/audio/audio.h>

#include <thread>

#include "platform/gst/gst_media_graph.h"

namespace vocari::gst {

namespace {
// 1024 frames (23 ms at 44.1 kHz) a buffer and at most four queued: the music answers a volume
// change or a new piece within about a tenth of a second.
constexpr int kFramesPerBuffer = 1024;
constexpr guint kQueuedBuffers = 4;
}  // namespace

GstPulledAudio::GstPulledAudio(Render render, GstElement* sink, int rate)
    : render_(std::move(render)), sink_(sink ? GST_ELEMENT(gst_object_ref_sink(sink)) : nullptr), rate_(rate) {
  ensure_initialised();
  pool_ = gst_buffer_pool_new();
}

GstPulledAudio::~GstPulledAudio() {
  stop();
  gst_object_unref(pool_);
  if (sink_) gst_object_unref(sink_);
}

bool GstPulledAudio::start() {
  if (pipeline_) return true;
  GstElement* pipeline = gst_pipeline_new("pulled-audio");
  GstElement* src = gst_element_factory_make("appsrc", "render");
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* sink = sink_ ? GST_ELEMENT(gst_object_ref(sink_)) : gst_element_factory_make("fakesink", nullptr);
  if (!pipeline || !src || !convert || !sink) {
    error_ = "cannot build the pipeline (appsrc, audioconvert)";
    for (GstElement* e : {pipeline, src, convert, sink})
      if (e) gst_object_unref(e);
    return false;
  }
  if (!sink_) g_object_set(sink, "sync", TRUE, nullptr);
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, rate_,
                                      "channels", G_TYPE_INT, 2, "layout", G_TYPE_STRING, "interleaved", nullptr);
  const guint buffer_bytes = kFramesPerBuffer * 2 * sizeof(float);
  g_object_set(src, "caps", caps, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE, "max-bytes",
               static_cast<guint64>(kQueuedBuffers * buffer_bytes), nullptr);
  // Buffers come from a pool so the streaming thread reuses memory instead of allocating. The pool
  // has no upper bound: should a sink hold more buffers than were made here, it grows once to what
  // the sink keeps instead of making the streaming thread wait.
  GstStructure* config = gst_buffer_pool_get_config(pool_);
  gst_buffer_pool_config_set_params(config, caps, buffer_bytes, kQueuedBuffers + 4, 0);
  gst_buffer_pool_set_config(pool_, config);
  gst_buffer_pool_set_active(pool_, TRUE);
  gst_caps_unref(caps);

  GstAppSrcCallbacks callbacks{};
  callbacks.need_data = &GstPulledAudio::on_need_data;
  gst_app_src_set_callbacks(GST_APP_SRC(src), &callbacks, this, nullptr);
  next_frame_.store(0, std::memory_order_relaxed);  // a new pipeline's time starts at zero
  gst_bin_add_many(GST_BIN(pipeline), src, convert, sink, nullptr);
  if (!gst_element_link_many(src, convert, sink, nullptr) ||
      gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error_ = "the pipeline does not start";
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    gst_buffer_pool_set_active(pool_, FALSE);
    return false;
  }
  pipeline_ = pipeline;
  return true;
}

void GstPulledAudio::stop() {
  if (!pipeline_) return;
  // Going to NULL joins the streaming thread, so no render call outlives this.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  while (in_flight_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  gst_buffer_pool_set_active(pool_, FALSE);
}

void GstPulledAudio::on_need_data(GstAppSrc* src, guint, gpointer self) {
  auto* pulled = static_cast<GstPulledAudio*>(self);
  pulled->in_flight_.fetch_add(1, std::memory_order_acquire);
  pulled->push_one(src);
  pulled->in_flight_.fetch_sub(1, std::memory_order_release);
}

// Streaming thread.
void GstPulledAudio::push_one(GstAppSrc* src) {
  GstBuffer* buffer = nullptr;
  GstBufferPoolAcquireParams never_wait{};
  never_wait.flags = GST_BUFFER_POOL_ACQUIRE_FLAG_DONTWAIT;
  if (gst_buffer_pool_acquire_buffer(pool_, &buffer, &never_wait) != GST_FLOW_OK || !buffer) return;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
    gst_buffer_unref(buffer);
    return;
  }
  render_(reinterpret_cast<float*>(map.data), kFramesPerBuffer);
  gst_buffer_unmap(buffer, &map);
  frames_.fetch_add(kFramesPerBuffer, std::memory_order_relaxed);
  const std::int64_t first = next_frame_.fetch_add(kFramesPerBuffer, std::memory_order_relaxed);
  GST_BUFFER_PTS(buffer) = gst_util_uint64_scale_int(static_cast<guint64>(first), GST_SECOND, rate_);
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(kFramesPerBuffer, GST_SECOND, rate_);
  gst_app_src_push_buffer(src, buffer);  // takes the buffer
}

}  // namespace vocari::gst
