#pragma once
// The media graph on GStreamer: a playbin per song. Video goes to an appsink whose frames
// are handed to a VideoFrameSink; audio goes through the audio-filter slot to the speakers
// (autoaudiosink), or, headless, to a fakesink that keeps real time. A streaming thread that posts
// a message only wakes the loop (`wake`); the loop then calls `dispatch_messages`, which reads the
// bus and makes the calls on the user-interface thread.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "effects/dsp/dsp_filter.h"
#include "platform/media_graph.h"

namespace vocari::gst {

// Initialises GStreamer once per process. Any thread.
void ensure_initialised();

// The General MIDI soundfont used for MIDI and KAR songs: $VOCARI_SOUNDFONT, else the first
// of the usual Debian locations that exists; empty when none is installed.
std::filesystem::path default_soundfont();

struct GstMediaGraphOptions {
  // Wakes the user-interface loop (Clock::wake), which then calls `dispatch_messages`. Called on
  // streaming threads: it must neither allocate nor wait for long. Empty: nothing is woken.
  std::function<void()> wake;
  // Audio goes to a synchronised fakesink instead of the sound card.
  bool headless = false;
  // Where video frames go; null: decoded and dropped.
  VideoFrameSink* video = nullptr;
  // Makes the element put in the audio-filter slot of each new song's graph (a new floating
  // element each call), or returns null for none. User-interface thread.
  std::function<GstElement*()> audio_filter_factory;
  // Used when there is no factory: the name of an element factory for the slot.
  std::string audio_filter_name;
  // Used when there is neither: each song's graph gets its own DSP filter (the effect chain)
  // in the slot, which AudioFilter() hands to the core.
  bool dsp_filter = false;
  // Replaces the audio sink of each new graph (e.g. a tee that also records). Returns a
  // new floating element, or null for the default sink. User-interface thread.
  std::function<GstElement*()> audio_sink_factory;
  std::filesystem::path soundfont = default_soundfont();
  // Longest wait for a file to be understood when it is opened.
  std::chrono::milliseconds open_timeout{15000};
};

class GstMediaGraph final : public MediaGraph {
 public:
  explicit GstMediaGraph(GstMediaGraphOptions options);
  ~GstMediaGraph() override;
  GstMediaGraph(const GstMediaGraph&) = delete;
  GstMediaGraph& operator=(const GstMediaGraph&) = delete;

  OpenResult Open(const std::filesystem::path& path) override;
  void Close() override;
  bool is_open() const override { return pipeline_ != nullptr; }
  bool Run() override;
  bool Pause() override;
  bool Stop() override;
  double Duration() const override;
  double CurrentPosition() const override;
  bool SetCurrentPosition(double seconds) override;
  bool SetRate(double rate) override;
  MediaGraphStatus status() const override;
  void AudioFilterLatencyChanged() override;
  dsp::DspFilter* AudioFilter() const override { return dsp_.get(); }

  // Reads the messages the open song's bus holds and delivers the end of the stream and errors.
  // Returns true when there was any. User-interface thread (the loop's pump).
  bool dispatch_messages();

  // The playbin of the open song (tests and the effects backend look inside). UI thread.
  GstElement* pipeline() const { return pipeline_; }

 private:
  struct Shared;  // state the streaming threads touch, kept alive by them
  static GstBusSyncReply on_bus_message(GstBus* bus, GstMessage* message, gpointer wake);
  static GstFlowReturn on_new_sample(GstAppSink* appsink, gpointer shared);
  static void on_element_setup(GstElement* playbin, GstElement* element, gpointer self);
  GstElement* make_video_sink();
  GstElement* make_audio_filter();
  bool set_state(GstState state);

  GstMediaGraphOptions options_;
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<dsp::DspFilter> dsp_;  // the open song's filter, when dsp_filter is set
  GstElement* pipeline_ = nullptr;
  std::filesystem::path path_;
  std::string state_ = "stopped";
  bool has_video_ = false, has_audio_ = false, audio_filter_ = false;
  double rate_ = 1.0;
  std::string last_error_;
  mutable double duration_cache_ = 0.0;
  mutable double last_position_ = 0.0;
};

}  // namespace vocari::gst
