/*
 * Simulates playback with a virtual position. base_position_ holds the position at the last start,
 * pause, seek or rate change, and elapsed_now adds the clock time since run_started_, scaled by
 * rate_ and capped at the duration. Open picks the media by path, else by upper-cased extension,
 * and rewinds to zero. Each successful Open and each Close bumps generation_, so end and error
 * tasks posted for an earlier song are dropped. Once attached, a timer is re-armed after each
 * state change to fire at the expected end, and check_end posts on_end_of_stream at most once per
 * song.
 */
#include "fakes/fake_media_graph.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vocari::fakes {

FakeMediaGraph::~FakeMediaGraph() = default;

void FakeMediaGraph::attach(EventLoop& loop) {
  loop_ = &loop;
  end_timer_ = std::make_unique<Timer>(loop, "fake-media-end", 1000, false);
  // The tick disables the timer. If the clock has not yet reached the end, it re-arms for the time
  // still left.
  end_timer_->on_tick([this] {
    end_timer_->set_Enabled(false);
    if (!check_end()) arm_end();
  });
}

// Without a loop, check_end and fail do nothing and no end timer runs.
void FakeMediaGraph::detach() {
  end_timer_.reset();
  loop_ = nullptr;
}

// Wakes the loop when the running song reaches its end.
void FakeMediaGraph::arm_end() {
  if (!end_timer_) return;
  end_timer_->set_Enabled(false);
  // The timer stays disabled while the graph is closed, paused, stopped or already ended.
  if (!open_ || !running_ || ended_) return;
  // The remaining time is in playback seconds at the current rate. Duration 30, elapsed 10 and
  // rate 2 give 10 s, so the interval is 10000 ms. The interval is never below 1 ms.
  const double left = (media_.duration - elapsed_now()) / rate_;
  end_timer_->set_Interval(std::max(1, static_cast<int>(std::ceil(left * 1000.0))));
  end_timer_->set_Enabled(true);
}

std::map<std::string, FakeMediaGraph::Media> FakeMediaGraph::defaults() {
  const Media video{OpenResult::WithVideo, 30.0};
  const Media audio{OpenResult::NoVideo, 30.0};
  return {{".MPG", video},  {".DAT", video}, {".VOB", video}, {".AVI", video}, {".RM", video},
          {".RMVB", video}, {".MKV", video}, {".MP4", video}, {".WMV", video}, {".KAR", video},
          {".LRC", video},  {".MP3", audio}, {".WAV", audio}, {".MID", audio}};
}

// Any open song is closed first, and a failed open leaves the graph closed with last_error_ set.
// by_path entries open even for files that do not exist; require_existing_files gates only the
// extension lookup.
OpenResult FakeMediaGraph::Open(const std::filesystem::path& path) {
  Close();
  calls.push_back("Open " + path.string());
  path_ = path;
  std::error_code ec;
  Media media{OpenResult::CannotRender, 0.0};
  if (auto it = by_path.find(path.string()); it != by_path.end()) {
    media = it->second;
  } else if (!require_existing_files || std::filesystem::is_regular_file(path, ec)) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (auto e = by_extension.find(ext); e != by_extension.end()) media = e->second;
  }
  if (media.result == OpenResult::CannotRender) {
    last_error_ = "cannot render";
    return media.result;
  }
  media_ = media;
  if (with_dsp_filter) filter_ = std::make_unique<dsp::DspFilter>();
  open_ = true;
  ended_ = false;
  base_position_ = 0.0;
  ++generation_;
  return media.result;
}

// Nothing is recorded or bumped when no song is open.
void FakeMediaGraph::Close() {
  if (!open_) return;
  calls.push_back("Close");
  open_ = running_ = false;
  filter_.reset();
  ++generation_;
  if (end_timer_) end_timer_->set_Enabled(false);
}

double FakeMediaGraph::elapsed_now() const {
  if (!running_) return base_position_;
  // The clock difference is divided by 1e6 to get seconds.
  const double since = static_cast<double>((clock_.now() - run_started_).count()) / 1e6;
  return std::min(media_.duration, base_position_ + since * rate_);
}

double FakeMediaGraph::CurrentPosition() const { return open_ ? elapsed_now() : 0.0; }

bool FakeMediaGraph::Run() {
  calls.push_back("Run");
  if (!open_) return false;
  // A second Run while playing keeps the original start time, so the position keeps advancing
  // instead of jumping back.
  if (!running_) {
    run_started_ = clock_.now();
    running_ = true;
  }
  arm_end();
  return true;
}

bool FakeMediaGraph::Pause() {
  calls.push_back("Pause");
  if (!open_) return false;
  // Freezes the current position, so a later Run continues from here.
  base_position_ = elapsed_now();
  running_ = false;
  arm_end();
  return true;
}

bool FakeMediaGraph::Stop() {
  calls.push_back("Stop");
  if (!open_) return false;
  // The song stays open at position 0, so Run plays it again from the start.
  running_ = false;
  base_position_ = 0.0;
  arm_end();
  return true;
}

bool FakeMediaGraph::SetCurrentPosition(double seconds) {
  // The log records the seconds truncated to int. The clamped position becomes the new base, and
  // clearing ended_ lets the end be posted again.
  calls.push_back("Seek " + std::to_string(static_cast<int>(seconds)));
  if (!open_) return false;
  base_position_ = std::clamp(seconds, 0.0, media_.duration);
  run_started_ = clock_.now();
  ended_ = false;
  arm_end();
  return true;
}

bool FakeMediaGraph::SetRate(double rate) {
  calls.push_back("Rate " + std::to_string(rate));
  if (!open_ || rate <= 0) return false;
  // The time elapsed at the old rate is folded into base_position_ before the switch, so the
  // position does not jump. Rates of 0 or below are refused.
  base_position_ = elapsed_now();
  run_started_ = clock_.now();
  rate_ = rate;
  arm_end();
  return true;
}

MediaGraphStatus FakeMediaGraph::status() const {
  MediaGraphStatus s;
  s.open = open_;
  s.path = path_.string();
  s.state = !open_ ? "stopped" : running_ ? "playing" : "paused";
  s.has_video = open_ && media_.result == OpenResult::WithVideo;
  s.has_audio = open_;
  s.audio_filter = filter_ != nullptr;
  s.rate = rate_;
  s.last_error = last_error_;
  return s;
}

bool FakeMediaGraph::check_end() {
  // Posts only when the graph is attached, open, running, not yet ended and at the duration.
  if (!loop_ || !open_ || ended_ || !running_ || elapsed_now() < media_.duration) return false;
  ended_ = true;
  const auto generation = generation_;
  // The posted task compares generations, so a song closed or replaced before the loop runs the
  // task raises no on_end_of_stream.
  loop_->post([this, generation] {
    if (generation == generation_ && on_end_of_stream) on_end_of_stream();
  });
  return true;
}

void FakeMediaGraph::fail(const std::string& message) {
  if (!loop_) return;
  const auto generation = generation_;
  // The error is posted like the end of the stream. last_error_ is set and on_error raised only if
  // the same song is still open.
  loop_->post([this, generation, message] {
    if (generation != generation_) return;
    last_error_ = message;
    if (on_error) on_error(message);
  });
}

}  // namespace vocari::fakes
