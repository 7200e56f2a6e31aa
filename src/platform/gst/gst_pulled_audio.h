#pragma once
// Sound that a synthesiser renders on demand, played in real time through a GStreamer sink
// whose clock paces the pulls. For a source without a sound device of its own: the background
// music's synthesiser when the program runs headless.
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace vocari::gst {

class GstPulledAudio {
 public:
  // Fills `frames` interleaved stereo float frames (silence when nothing sounds). Called on the
  // streaming thread: it must not block.
  using Render = std::function<void(float* stereo, int frames)>;

  // `sink` is a floating element taking the sound (null: a clocked fakesink, so the music keeps
  // time as on a speaker).
  GstPulledAudio(Render render, GstElement* sink, int rate = 44100);
  ~GstPulledAudio();
  GstPulledAudio(const GstPulledAudio&) = delete;
  GstPulledAudio& operator=(const GstPulledAudio&) = delete;

  // Starts pulling. False (with error()) when the pipeline cannot be built. UI thread.
  bool start();
  // Stops pulling; the render function is not called after it returns. UI thread.
  void stop();

  // Frames rendered so far (any thread).
  std::int64_t frames() const { return frames_.load(std::memory_order_relaxed); }
  const std::string& error() const { return error_; }

 private:
  static void on_need_data(GstAppSrc* src, guint length, gpointer self);
  void push_one(GstAppSrc* src);

  Render render_;
  GstElement* sink_;
  int rate_;
  GstElement* pipeline_ = nullptr;
  GstBufferPool* pool_ = nullptr;  // lives as long as this object: no thread sees it change
  std::atomic<std::int64_t> frames_{0};
  // Render calls under way. stop() reads it after GStreamer has joined the streaming thread: the
  // release/acquire pair makes that thread's last writes visible (also to ThreadSanitizer,
  // which cannot see GStreamer's own join).
  std::atomic<int> in_flight_{0};
  // The next buffer's first frame counted from start(). GStreamer reuses its streaming threads
  // across runs, so this crosses from one run's thread to the next through an atomic.
  std::atomic<std::int64_t> next_frame_{0};
  std::string error_;
};

}  // namespace vocari::gst
