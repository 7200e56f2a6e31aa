#include "platform/gst/gst_audio_capture.h"

#include <unistd.h>

#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_take_recorder.h"

namespace vocari::gst {

namespace {
constexpr const char* kFormat = "audio/x-raw,format=S16LE,rate=44100,channels=2,layout=interleaved";
constexpr CaptureInput kInputs[] = {CaptureInput::Songs, CaptureInput::Sounds, CaptureInput::Music};
}  // namespace

GstAudioCapture::GstAudioCapture(std::filesystem::path wav)
    : wav_(std::move(wav)), part_(wav_.string() + ".part"), channel_("vocari-speakers-" + std::to_string(::getpid())) {
  ensure_initialised();
}

GstAudioCapture::~GstAudioCapture() { finish(); }

std::string GstAudioCapture::channel(CaptureInput input) const {
  switch (input) {
    case CaptureInput::Songs: return channel_ + "-songs";
    case CaptureInput::Sounds: return channel_ + "-sounds";
    case CaptureInput::Music: return channel_ + "-music";
  }
  return channel_;
}

bool GstAudioCapture::start() {
  GError* err = nullptr;
  gchar* location = g_strescape(part_.c_str(), nullptr);
  // Each input gives silence while its source is quiet, so the mixer always has all three and
  // the file keeps real time. The mixer adds the inputs as a sound card would (clipping at full
  // scale).
  // The mix also goes on to the takes, as what the room hears.
  std::string description = "audiomixer name=mix latency=40000000 ! " + std::string(kFormat) +
                            " ! tee name=room ! queue ! wavenc ! filesink sync=false async=false location=\"" +
                            location +
                            "\" room. ! queue ! interaudiosink sync=false async=false channel=" + program_channel();
  g_free(location);
  for (const CaptureInput input : kInputs)
    description += " interaudiosrc channel=" + channel(input) + " buffer-time=200000000 period-time=20000000 ! " +
                   kFormat + " ! mix.";
  pipeline_ = gst_parse_launch(description.c_str(), &err);
  if (!pipeline_ || err) {
    error_ = err ? err->message : "cannot build the capture pipeline";
    if (err) g_error_free(err);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error_ = "the capture pipeline does not start";
    gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  return true;
}

GstElement* GstAudioCapture::make_sink(CaptureInput input) const {
  GError* err = nullptr;
  // Every source is brought to the capture's one format so the file never changes format.
  const std::string description = "audioconvert ! audioresample ! " + std::string(kFormat) +
                                  " ! interaudiosink sync=true channel=" + channel(input);
  GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &err);
  if (err) g_error_free(err);
  return bin;
}

void GstAudioCapture::finish() {
  if (!pipeline_) return;
  gst_element_send_event(pipeline_, gst_event_new_eos());
  GstBus* bus = gst_element_get_bus(pipeline_);
  if (GstMessage* m = gst_bus_timed_pop_filtered(bus, 3 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
    gst_message_unref(m);
  gst_object_unref(bus);
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  // Sizes from the length written, also when the end did not arrive in time.
  std::error_code ec;
  if (complete_wav_sizes(part_)) std::filesystem::rename(part_, wav_, ec);
}

}  // namespace vocari::gst
