/*
 * Registers an in-process GStreamer in-place transform that runs a shared DSP chain over
 * interleaved 32-bit float audio, and builds the bin that places that chain behind conversion,
 * tempo stretching and resampling. Each element holds a heap-allocated shared_ptr to the filter,
 * set by make_dsp_element before streaming and deleted at finalize. Negotiation on the streaming
 * thread records rate and channels atomically. Each buffer is then processed in place, and latency
 * queries add the chain's delay at the recorded rate. Both builders register the type first, so
 * the factory can always make "vocaridsp".
 */
#include "platform/gst/gst_dsp_element.h"

#include <gst/audio/audio.h>
#include <gst/base/gstbasetransform.h>

#include <mutex>

#include "platform/gst/gst_media_graph.h"

namespace vocari::gst {
namespace {

// GObject boilerplate of the element; the chain hangs off it as a heap-held shared_ptr.
struct VocariDsp {
  GstBaseTransform parent;
  std::shared_ptr<dsp::DspFilter>* filter;  // set once before the element streams
  // Written on the streaming thread (set_caps); the latency query reads `rate` on another
  // thread, so both go through GLib's atomics.
  gint rate;
  gint channels;
};

struct VocariDspClass {
  GstBaseTransformClass parent_class;
};

GType vocari_dsp_get_type();
#define VOCARI_DSP(obj) (reinterpret_cast<VocariDsp*>(obj))

G_DEFINE_TYPE(VocariDsp, vocari_dsp, GST_TYPE_BASE_TRANSFORM)

constexpr const char* kCaps =
    "audio/x-raw, format=(string)" GST_AUDIO_NE(F32) ", layout=(string)interleaved, "
    "rate=(int)[1, 768000], channels=(int)[1, 8]";

// Null when no filter was given or the shared_ptr is empty; callers then pass audio through
// untouched and add no latency.
dsp::DspFilter* chain(GstBaseTransform* t) {
  VocariDsp* self = VOCARI_DSP(t);
  return self->filter ? self->filter->get() : nullptr;
}

// Streaming thread, at negotiation. The chain was prepared for its format on the user-interface
// thread; any other format is refused (the conversion stage in front of us never offers one).
gboolean vocari_dsp_set_caps(GstBaseTransform* t, GstCaps* in, GstCaps*) {
  GstAudioInfo info;
  if (!gst_audio_info_from_caps(&info, in)) return FALSE;
  dsp::DspFilter* f = chain(t);
  // Without a chain, any format the pad template allows is taken.
  if (f && !f->accepts(GST_AUDIO_INFO_RATE(&info), GST_AUDIO_INFO_CHANNELS(&info))) return FALSE;
  g_atomic_int_set(&VOCARI_DSP(t)->rate, GST_AUDIO_INFO_RATE(&info));
  g_atomic_int_set(&VOCARI_DSP(t)->channels, GST_AUDIO_INFO_CHANNELS(&info));
  return TRUE;
}

// Streaming thread, every buffer: the chain in place. No locks, allocation or logging here.
GstFlowReturn vocari_dsp_transform_ip(GstBaseTransform* t, GstBuffer* buffer) {
  dsp::DspFilter* f = chain(t);
  if (!f) return GST_FLOW_OK;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_FLOW_ERROR;
  const int channels = g_atomic_int_get(&VOCARI_DSP(t)->channels);
  // The frame count is the byte size over 4 bytes per float sample times the channels: an
  // 8192-byte stereo buffer gives 8192 / (4 * 2) = 1024 frames. Channels stays 0 until set_caps
  // succeeds, so a buffer arriving before negotiation is left as it is.
  if (channels > 0) f->process(reinterpret_cast<float*>(map.data), static_cast<int>(map.size / (4 * channels)));
  gst_buffer_unmap(buffer, &map);
  return GST_FLOW_OK;
}

// Any thread: our delay is added to what upstream reports, so the sinks hold the picture back by it.
gboolean vocari_dsp_query(GstBaseTransform* t, GstPadDirection direction, GstQuery* query) {
  // The parent answers first; only a successful latency answer on the source pad is widened.
  const gboolean ok = GST_BASE_TRANSFORM_CLASS(vocari_dsp_parent_class)->query(t, direction, query);
  if (ok && direction == GST_PAD_SRC && GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
    dsp::DspFilter* f = chain(t);
    const int rate = g_atomic_int_get(&VOCARI_DSP(t)->rate);
    if (f && rate > 0) {
      gboolean live;
      GstClockTime min, max;
      gst_query_parse_latency(query, &live, &min, &max);
      // For example, 2048 frames at 44100 Hz scale to 2048 * 1e9 / 44100, about 46.4 ms, which is
      // added to the minimum and to a finite maximum; an unbounded maximum stays unbounded.
      const GstClockTime ours = gst_util_uint64_scale_int(f->expected_latency_frames(), GST_SECOND, rate);
      gst_query_set_latency(query, live, min + ours, max == GST_CLOCK_TIME_NONE ? max : max + ours);
    }
  }
  return ok;
}

void vocari_dsp_finalize(GObject* object) {
  // This drops only this element's share of the chain; the chain lives on while other owners hold
  // it, and a null pointer deletes nothing.
  delete VOCARI_DSP(object)->filter;
  G_OBJECT_CLASS(vocari_dsp_parent_class)->finalize(object);
}

void vocari_dsp_class_init(VocariDspClass* klass) {
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element, "Vocari DSP chain", "Filter/Effect/Audio",
                                        "Key change, vocal removal, echo, bass and the other effects", "Vocari");
  GstCaps* caps = gst_caps_from_string(kCaps);
  gst_element_class_add_pad_template(element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  gst_caps_unref(caps);
  GstBaseTransformClass* transform = GST_BASE_TRANSFORM_CLASS(klass);
  transform->set_caps = vocari_dsp_set_caps;
  transform->transform_ip = vocari_dsp_transform_ip;
  transform->query = vocari_dsp_query;
  // The input and output caps are always the same here, so without this the base class could skip
  // transform_ip and the chain would never run.
  transform->passthrough_on_same_caps = FALSE;
  G_OBJECT_CLASS(klass)->finalize = vocari_dsp_finalize;
}

void vocari_dsp_init(VocariDsp* self) {
  self->filter = nullptr;
  self->rate = 0;
  self->channels = 0;
  // Buffers are processed in their own memory instead of being copied to a new output buffer.
  gst_base_transform_set_in_place(GST_BASE_TRANSFORM(self), TRUE);
}

}  // namespace

void register_dsp_element() {
  static std::once_flag once;
  // Concurrent first callers wait until registration ends, so the factory lookup that follows
  // finds the type; a null plugin registers it for this process only.
  std::call_once(once, [] {
    ensure_initialised();
    gst_element_register(nullptr, "vocaridsp", GST_RANK_NONE, vocari_dsp_get_type());
  });
}

GstElement* make_dsp_element(std::shared_ptr<dsp::DspFilter> filter) {
  register_dsp_element();
  GstElement* e = gst_element_factory_make("vocaridsp", nullptr);
  if (!e) return nullptr;
  // An already prepared filter is not set up again; make_dsp_filter_bin relies on this after its
  // own set_format.
  if (filter && !filter->accepts(kChainRate, kChainChannels)) filter->set_format(kChainRate, kChainChannels);
  VOCARI_DSP(e)->filter = new std::shared_ptr<dsp::DspFilter>(std::move(filter));
  return e;
}

GstElement* make_dsp_filter_bin(std::shared_ptr<dsp::DspFilter> filter) {
  register_dsp_element();
  GstElement* bin = gst_bin_new("vocari-effects");
  GstElement* in = gst_element_factory_make("audioconvert", nullptr);
  GstElement* stretch = gst_element_factory_make("scaletempo", nullptr);
  GstElement* mid = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* format = gst_element_factory_make("capsfilter", nullptr);
  if (filter) filter->set_format(kChainRate, kChainChannels);
  GstElement* effects = make_dsp_element(std::move(filter));
  GstElement* out = gst_element_factory_make("audioconvert", nullptr);
  // If any factory is missing, each element that was made is sunk and released, along with the
  // bin. The effects element's finalize then drops its filter share, and the caller gets nullptr.
  if (!in || !stretch || !mid || !resample || !format || !effects || !out) {
    for (GstElement* e : {in, stretch, mid, resample, format, effects, out}) {
      if (e) gst_object_unref(gst_object_ref_sink(e));
    }
    gst_object_unref(gst_object_ref_sink(bin));
    return nullptr;
  }
  // This forces every stream to the chain's one format before vocaridsp, whose set_caps would
  // refuse any other.
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32), "layout",
                                      G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, kChainRate, "channels",
                                      G_TYPE_INT, kChainChannels, nullptr);
  g_object_set(format, "caps", caps, nullptr);
  gst_caps_unref(caps);
  gst_bin_add_many(GST_BIN(bin), in, stretch, mid, resample, format, effects, out, nullptr);
  gst_element_link_many(in, stretch, mid, resample, format, effects, out, nullptr);
  GstPad* sink = gst_element_get_static_pad(in, "sink");
  GstPad* src = gst_element_get_static_pad(out, "src");
  // Ghost pads expose the first converter's sink and the last converter's source, so the bin fits
  // the audio-filter slot as a single element.
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", sink));
  gst_element_add_pad(bin, gst_ghost_pad_new("src", src));
  gst_object_unref(sink);
  gst_object_unref(src);
  return bin;
}

void dsp_latency_changed(GstElement* element) {
  // The latency message goes out on the bus; a latency recalculation then queries again and
  // reaches vocari_dsp_query with the chain's new delay.
  if (element) gst_element_post_message(element, gst_message_new_latency(GST_OBJECT(element)));
}

}  // namespace vocari::gst
