#include "platform/gst/gst_media_graph.h"

#include "platform/gst/gst_dsp_element.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vocari::gst {

namespace {

// playbin's GstPlayFlags (the enum lives in a plugin, not in a header).
constexpr guint kPlayFlagVis = 1u << 3;
constexpr guint kPlayFlagText = 1u << 2;

std::string upper_extension(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return e;
}

// The MP3 that an LRC file accompanies: same folder, same name, extension in any case.
std::filesystem::path sibling_mp3(const std::filesystem::path& lrc) {
  std::error_code ec;
  const auto stem = lrc.stem().string();
  for (const char* ext : {".mp3", ".MP3", ".Mp3", ".mP3"}) {
    auto p = lrc.parent_path() / (stem + ext);
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return {};
}

std::string to_uri(const std::filesystem::path& p) {
  GError* err = nullptr;
  gchar* uri = gst_filename_to_uri(p.c_str(), &err);
  if (!uri) {
    if (err) g_error_free(err);
    return {};
  }
  std::string s(uri);
  g_free(uri);
  return s;
}

// A decoded picture that keeps its GStreamer buffer mapped while the renderer holds it.
struct MappedFrame final : VideoFrame {
  GstVideoFrame frame{};
  bool mapped = false;
  ~MappedFrame() override {
    if (mapped) gst_video_frame_unmap(&frame);
  }
};

}  // namespace

void ensure_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

std::filesystem::path default_soundfont() {
  if (const char* env = std::getenv("VOCARI_SOUNDFONT"); env && *env) return env;
  std::error_code ec;
  for (const char* p : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                        "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"})
    if (std::filesystem::exists(p, ec)) return p;
  return {};
}

// Shared with the video streaming thread; lives until it and the graph are done with it.
struct GstMediaGraph::Shared {
  std::atomic<std::uint64_t> frames{0};
  VideoFrameSink* video = nullptr;
};

namespace {

// The text of an error message. User-interface thread.
std::string error_text(GstMessage* message) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(message, &err, &debug);
  std::string text = err ? err->message : "error";
  if (err) g_error_free(err);
  g_free(debug);
  return text;
}

}  // namespace

GstMediaGraph::GstMediaGraph(GstMediaGraphOptions options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
  ensure_initialised();
  shared_->video = options_.video;
}

GstMediaGraph::~GstMediaGraph() { Close(); }

GstElement* GstMediaGraph::make_video_sink() {
  GstElement* bin = gst_bin_new("video-out");
  GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", "video-frames");
  if (!bin || !convert || !sink) {
    if (bin) gst_object_unref(bin);
    if (convert) gst_object_unref(convert);
    if (sink) gst_object_unref(sink);
    return nullptr;
  }
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=I420");
  g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "drop", TRUE, "enable-last-sample", FALSE, "qos",
               TRUE, nullptr);
  gst_caps_unref(caps);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &GstMediaGraph::on_new_sample;
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Shared>(shared_),
                             [](gpointer p) { delete static_cast<std::shared_ptr<Shared>*>(p); });
  gst_bin_add_many(GST_BIN(bin), convert, sink, nullptr);
  gst_element_link(convert, sink);
  GstPad* pad = gst_element_get_static_pad(convert, "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
  gst_object_unref(pad);
  return bin;
}

GstElement* GstMediaGraph::make_audio_filter() {
  if (options_.audio_filter_factory) return options_.audio_filter_factory();
  if (!options_.audio_filter_name.empty())
    return gst_element_factory_make(options_.audio_filter_name.c_str(), "audio-filter");
  if (options_.dsp_filter) {
    dsp_ = std::make_shared<dsp::DspFilter>();
    if (GstElement* bin = make_dsp_filter_bin(dsp_)) return bin;
    dsp_.reset();
  }
  return nullptr;
}

OpenResult GstMediaGraph::Open(const std::filesystem::path& path) {
  Close();
  path_ = path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    last_error_ = "no such file";
    return OpenResult::CannotRender;
  }

  // An LRC path plays its same-named MP3, a KAR path the MIDI file; both count as songs with a
  // picture, since the core draws their lyrics in the video area (a visualisation until then).
  const std::string ext = upper_extension(path);
  std::filesystem::path media = path;
  bool lyric_video = false;
  if (ext == ".LRC") {
    media = sibling_mp3(path);
    if (media.empty()) {
      last_error_ = "no MP3 of the same name next to the lyrics";
      return OpenResult::CannotRender;
    }
    lyric_video = true;
  } else if (ext == ".KAR") {
    lyric_video = true;
  }

  GstElement* playbin = gst_element_factory_make("playbin", "song");
  if (!playbin) {
    last_error_ = "GStreamer playbin is not installed";
    return OpenResult::CannotRender;
  }
  pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
  g_object_set(pipeline_, "uri", to_uri(media).c_str(), nullptr);
  guint flags = 0;
  g_object_get(pipeline_, "flags", &flags, nullptr);
  flags |= kPlayFlagText;
  if (lyric_video) {
    flags |= kPlayFlagVis;
    if (GstElement* vis = gst_element_factory_make("wavescope", nullptr))
      g_object_set(pipeline_, "vis-plugin", vis, nullptr);
  } else {
    flags &= ~kPlayFlagVis;
  }
  g_object_set(pipeline_, "flags", flags, nullptr);

  if (GstElement* vsink = make_video_sink()) g_object_set(pipeline_, "video-sink", vsink, nullptr);
  GstElement* asink = options_.audio_sink_factory ? options_.audio_sink_factory() : nullptr;
  if (!asink) {
    asink = options_.headless ? gst_element_factory_make("fakesink", "speakers")
                              : gst_element_factory_make("autoaudiosink", "speakers");
    if (asink && options_.headless) g_object_set(asink, "sync", TRUE, nullptr);
  }
  if (asink) g_object_set(pipeline_, "audio-sink", asink, nullptr);
  GstElement* filter = make_audio_filter();
  audio_filter_ = filter != nullptr;
  if (filter) g_object_set(pipeline_, "audio-filter", filter, nullptr);
  g_signal_connect(pipeline_, "element-setup", G_CALLBACK(&GstMediaGraph::on_element_setup), this);

  // The bus keeps the messages the user-interface thread reads; the streaming threads only wake it.
  // The handler's copy of `wake` belongs to this pipeline's bus, which frees it.
  GstBus* bus = gst_element_get_bus(pipeline_);
  gst_bus_set_sync_handler(bus, &GstMediaGraph::on_bus_message,
                           options_.wake ? new std::function<void()>(options_.wake) : nullptr,
                           [](gpointer p) { delete static_cast<std::function<void()>*>(p); });

  // Here, on this thread, the opening waits for the first picture and sound or the first error.
  const GstStateChangeReturn ret = gst_element_set_state(pipeline_, GST_STATE_PAUSED);
  bool ok = ret != GST_STATE_CHANGE_FAILURE;
  std::string error;
  const auto deadline = std::chrono::steady_clock::now() + options_.open_timeout;
  while (ok && ret == GST_STATE_CHANGE_ASYNC) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
    GstMessage* message =
        left.count() > 0
            ? gst_bus_timed_pop_filtered(bus, static_cast<GstClockTime>(left.count()),
                                         static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR))
            : nullptr;
    if (!message) {
      ok = false;
      error = "the file was not understood in time";
      break;
    }
    const bool prerolled = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE;
    if (prerolled && GST_MESSAGE_SRC(message) != GST_OBJECT(pipeline_)) {
      gst_message_unref(message);
      continue;
    }
    if (!prerolled) {
      ok = false;
      error = error_text(message);
    }
    gst_message_unref(message);
    break;
  }
  // An error posted while the state changed at once (or failed) ends the opening too.
  if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    if (error.empty()) error = error_text(message);
    ok = false;
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  if (!ok) {
    Close();
    path_ = path;
    last_error_ = error.empty() ? "the file cannot be played" : error;
    return OpenResult::CannotRender;
  }

  gint n_video = 0, n_audio = 0;
  g_object_get(pipeline_, "n-video", &n_video, "n-audio", &n_audio, nullptr);
  has_audio_ = n_audio > 0;
  has_video_ = n_video > 0 || (lyric_video && has_audio_);
  if (!has_audio_ && !has_video_) {
    Close();
    path_ = path;
    last_error_ = "no audio or video stream";
    return OpenResult::CannotRender;
  }
  // Parsers of streams without an index (MP3) know the length only after a few frames.
  for (int i = 0; i < 5 && Duration() <= 0.0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  state_ = "paused";
  return has_video_ ? OpenResult::WithVideo : OpenResult::NoVideo;
}

void GstMediaGraph::Close() {
  if (!pipeline_) return;
  // In NULL the bus is flushed: the messages of this song are never delivered.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
  // The graph is in NULL: no streaming thread runs the filter any more.
  dsp_.reset();
  if (shared_->video) shared_->video->clear_video();
  state_ = "stopped";
  has_video_ = has_audio_ = audio_filter_ = false;
  seekable_ = true;
  rate_ = 1.0;
  duration_cache_ = 0.0;
  last_position_ = 0.0;
}

bool GstMediaGraph::set_state(GstState state) {
  if (!pipeline_) return false;
  return gst_element_set_state(pipeline_, state) != GST_STATE_CHANGE_FAILURE;
}

bool GstMediaGraph::Run() {
  if (!set_state(GST_STATE_PLAYING)) return false;
  state_ = "playing";
  return true;
}

bool GstMediaGraph::Pause() {
  if (!set_state(GST_STATE_PAUSED)) return false;
  state_ = "paused";
  return true;
}

bool GstMediaGraph::Stop() {
  // READY releases the file and forgets the position; Run starts again from the top.
  if (!set_state(GST_STATE_READY)) return false;
  state_ = "stopped";
  last_position_ = 0.0;
  return true;
}

double GstMediaGraph::Duration() const {
  if (!pipeline_) return 0.0;
  // Asked every time: the length of a stream without an index (a variable-bitrate MP3) is an
  // estimate that the parser corrects as it reads on. The last answer stands in while a query
  // fails (during a seek).
  gint64 d = 0;
  if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &d) && d > 0)
    duration_cache_ = static_cast<double>(d) / GST_SECOND;
  return duration_cache_;
}

double GstMediaGraph::CurrentPosition() const {
  if (!pipeline_) return 0.0;
  gint64 p = 0;
  if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &p) && p >= 0)
    last_position_ = static_cast<double>(p) / GST_SECOND;
  return last_position_;
}

bool GstMediaGraph::seek(double rate, double seconds) {
  if (!seekable_) return false;
  const auto t = static_cast<gint64>(seconds * GST_SECOND);
  if (gst_element_seek(pipeline_, rate, GST_FORMAT_TIME,
                       static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, t,
                       GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE))
    return true;
  // A demuxer may refuse a seek after it has flushed the sinks and then never feed them again:
  // RealMedia files without an index (rmdemux finds no offset and stops reading) would freeze on
  // their first picture. The sinks then wait for data with the graph's state change pending.
  // Such a song starts again from the top and is not sought again.
  GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
  if (gst_element_get_state(pipeline_, &current, &pending, 0) == GST_STATE_CHANGE_ASYNC) {
    seekable_ = false;
    restart_from_top();
  }
  return false;
}

void GstMediaGraph::restart_from_top() {
  if (state_ == "stopped") return;
  const GstState target = state_ == "playing" ? GST_STATE_PLAYING : GST_STATE_PAUSED;
  gst_element_set_state(pipeline_, GST_STATE_READY);
  gst_element_set_state(pipeline_, target);
  last_position_ = 0.0;
}

bool GstMediaGraph::SetCurrentPosition(double seconds) {
  if (!pipeline_) return false;
  if (seconds < 0) seconds = 0;
  if (!seekable_ && seconds == 0.0) {
    restart_from_top();
    return true;
  }
  if (seek(rate_, seconds)) {
    last_position_ = seconds;
    return true;
  }
  return seconds == 0.0 && !seekable_;  // restarted from the top, where it was sent
}

bool GstMediaGraph::SetRate(double rate) {
  if (!pipeline_ || rate <= 0.0) return false;
  if (!seek(rate, CurrentPosition())) return false;
  rate_ = rate;
  return true;
}

MediaGraphStatus GstMediaGraph::status() const {
  MediaGraphStatus s;
  s.open = pipeline_ != nullptr;
  s.path = path_.string();
  s.state = state_;
  s.has_video = has_video_;
  s.has_audio = has_audio_;
  s.audio_filter = audio_filter_;
  s.rate = rate_;
  s.last_error = last_error_;
  s.video_frames = shared_->frames.load(std::memory_order_relaxed);
  return s;
}

// Streaming threads and the thread that changes state: keeps the messages the user-interface thread
// acts on and wakes it; drops the rest. Takes no lock and builds nothing.
GstBusSyncReply GstMediaGraph::on_bus_message(GstBus*, GstMessage* message, gpointer wake) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:  // the opener waits for it
      return GST_BUS_PASS;
    case GST_MESSAGE_ERROR:
    case GST_MESSAGE_EOS:
      if (wake) (*static_cast<std::function<void()>*>(wake))();
      return GST_BUS_PASS;
    default:
      // Dropping a message is the handler's to finish: each one holds its sender, so a message
      // left unreffed keeps the whole song's graph (threads, buffers, the bus's sockets) alive.
      gst_message_unref(message);
      return GST_BUS_DROP;
  }
}

bool GstMediaGraph::dispatch_messages() {
  bool any = false;
  // A handler may close this song or open the next: each message is read from the graph open now.
  while (pipeline_) {
    GstBus* bus = gst_element_get_bus(pipeline_);
    GstMessage* message = gst_bus_pop(bus);
    gst_object_unref(bus);
    if (!message) break;
    any = true;
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    std::string text = type == GST_MESSAGE_ERROR ? error_text(message) : std::string();
    gst_message_unref(message);
    if (type == GST_MESSAGE_ERROR) {
      last_error_ = text;
      if (on_error) on_error(text);
    } else if (type == GST_MESSAGE_EOS) {
      if (on_end_of_stream) on_end_of_stream();
    }
  }
  return any;
}

// Video streaming thread, at the picture's presentation time.
GstFlowReturn GstMediaGraph::on_new_sample(GstAppSink* appsink, gpointer data) {
  const std::shared_ptr<Shared>& s = *static_cast<std::shared_ptr<Shared>*>(data);
  GstSample* sample = gst_app_sink_pull_sample(appsink);
  if (!sample) return GST_FLOW_OK;
  s->frames.fetch_add(1, std::memory_order_relaxed);
  if (s->video) {
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (buffer && caps && gst_video_info_from_caps(&info, caps)) {
      auto frame = std::make_shared<MappedFrame>();
      if (gst_video_frame_map(&frame->frame, &info, buffer, GST_MAP_READ)) {
        frame->mapped = true;
        frame->format = VideoFrame::Format::I420;
        frame->width = GST_VIDEO_INFO_WIDTH(&info);
        frame->height = GST_VIDEO_INFO_HEIGHT(&info);
        for (int i = 0; i < 3; ++i) {
          frame->planes[i] = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame->frame, i));
          frame->strides[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame->frame, i);
        }
        const int par_n = GST_VIDEO_INFO_PAR_N(&info), par_d = GST_VIDEO_INFO_PAR_D(&info);
        frame->display_aspect =
            frame->height > 0 && par_d > 0 ? static_cast<double>(frame->width) * par_n / (frame->height * par_d) : 0.0;
        s->video->push_video_frame(std::move(frame));
      }
    }
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// Streaming or user-interface thread, as playbin builds its decoders.
void GstMediaGraph::on_element_setup(GstElement*, GstElement* element, gpointer self) {
  auto* graph = static_cast<GstMediaGraph*>(self);
  GstElementFactory* factory = gst_element_get_factory(element);
  if (!factory) return;
  const gchar* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
  if (name && std::string_view(name) == "fluiddec" && !graph->options_.soundfont.empty())
    g_object_set(element, "soundfont", graph->options_.soundfont.c_str(), nullptr);
}

}  // namespace vocari::gst

namespace vocari::gst {

void GstMediaGraph::AudioFilterLatencyChanged() {
  if (pipeline_) gst_bin_recalculate_latency(GST_BIN(pipeline_));
}

}  // namespace vocari::gst
