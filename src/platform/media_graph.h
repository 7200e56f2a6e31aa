#pragma once
// The media graph that plays one song: open a file, run, pause, stop, seek, change the rate,
// and tell the core when the song has ended or failed. The audio passes through one
// audio-filter slot (the DSP chain) on its way to the speakers; video frames go to a
// VideoFrameSink (the renderer draws them in the video area under the captions).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vocari {

namespace dsp {
class DspFilter;
}

// What opening a file found. The song loader's failure messages depend on telling the
// three apart: a file nothing can play, a file that plays without a picture (MP3, MID,
// WAV), and a file with a picture (video, or lyrics drawn as video).
enum class OpenResult { CannotRender, NoVideo, WithVideo };

inline const char* to_string(OpenResult r) {
  switch (r) {
    case OpenResult::CannotRender: return "cannot-render";
    case OpenResult::NoVideo: return "no-video";
    case OpenResult::WithVideo: return "with-video";
  }
  return "?";
}

// One decoded picture. Either I420 (three planes) or RGBA (plane 0 only). The pixels stay
// valid as long as the frame object lives; the renderer keeps the newest one.
struct VideoFrame {
  enum class Format { I420, RGBA };
  Format format = Format::I420;
  int width = 0, height = 0;
  const std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  int strides[3] = {0, 0, 0};
  // Display aspect: width / height of the picture as it should be seen (pixel aspect applied).
  double display_aspect = 0.0;

  virtual ~VideoFrame() = default;
};

class VideoFrameSink {
 public:
  virtual ~VideoFrameSink() = default;
  // A new picture to show. Called on a streaming thread of the media graph, at the picture's
  // presentation time; must return quickly and never block on the user-interface thread.
  virtual void push_video_frame(std::shared_ptr<const VideoFrame> frame) = 0;
  // No picture any more (the song was closed). Any thread.
  virtual void clear_video() = 0;
};

// What the graph reports about itself, for the state dump.
struct MediaGraphStatus {
  bool open = false;
  std::string path;
  std::string state;  // "stopped", "paused", "playing"
  bool has_video = false;
  bool has_audio = false;
  bool audio_filter = false;  // the audio-filter slot holds a filter in this song's graph
  double rate = 1.0;
  std::string last_error;
  std::uint64_t video_frames = 0;
};

class MediaGraph {
 public:
  virtual ~MediaGraph() = default;

  // Builds the graph for `path` and brings it to paused at the start, ready to run.
  // Closes the previous song first. Blocks until the file is understood (bounded wait).
  // User-interface thread.
  virtual OpenResult Open(const std::filesystem::path& path) = 0;
  // Stops and releases the graph; safe when nothing is open. User-interface thread.
  virtual void Close() = 0;
  virtual bool is_open() const = 0;

  // Transport. Each returns false when no graph is open or the graph refused.
  // User-interface thread.
  virtual bool Run() = 0;
  virtual bool Pause() = 0;
  virtual bool Stop() = 0;

  // Seconds; 0 when unknown or nothing is open. User-interface thread.
  virtual double Duration() const = 0;
  virtual double CurrentPosition() const = 0;
  virtual bool SetCurrentPosition(double seconds) = 0;

  // Playback rate of the whole graph (1.0 normal). Tempo changes that keep the pitch belong
  // to the audio filter; this is the graph's own speed. User-interface thread.
  virtual bool SetRate(double rate) = 0;

  virtual MediaGraphStatus status() const = 0;

  // The DSP filter in the audio-filter slot of the open song's graph, or null when the graph
  // has none (or nothing is open). Valid until the song is closed. User-interface thread.
  virtual dsp::DspFilter* AudioFilter() const = 0;

  // Notifications, always delivered on the user-interface thread (through the event
  // loop), and only for the song that is open when they are delivered.
  std::function<void()> on_end_of_stream;
  std::function<void(const std::string& message)> on_error;
};

}  // namespace vocari
