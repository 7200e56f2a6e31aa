#pragma once
// A media graph that plays nothing: files are "rendered" by a table of extensions (or by
// explicit entries per path), position moves with the clock while running, and, once attached
// to a loop, the end of the stream is posted to it when the position reaches the duration.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/dsp/dsp_filter.h"
#include "platform/clock.h"
#include "platform/media_graph.h"
#include "runtime/event_loop.h"
#include "runtime/timer.h"

namespace vocari::fakes {

class FakeMediaGraph final : public MediaGraph {
 public:
  struct Media {
    OpenResult result = OpenResult::WithVideo;
    double duration = 30.0;
  };

  explicit FakeMediaGraph(Clock& clock) : clock_(clock) {}
  explicit FakeMediaGraph(EventLoop& loop) : clock_(loop.clock()) { attach(loop); }
  ~FakeMediaGraph() override;

  // From now on the end of a running song is posted to `loop` (on_end_of_stream), like the
  // real graph's bus message. Before: the song just stops at its end.
  void attach(EventLoop& loop);
  void detach();

  // Each opened song gets its own DSP filter in the audio-filter slot (AudioFilter()).
  bool with_dsp_filter = true;

  // What a path opens as. Paths not listed: by upper-case extension (see defaults()), and a
  // path that does not exist on disk cannot be rendered when require_existing_files is set.
  std::map<std::string, Media> by_path;
  std::map<std::string, Media> by_extension = defaults();
  bool require_existing_files = true;
  static std::map<std::string, Media> defaults();

  OpenResult Open(const std::filesystem::path& path) override;
  void Close() override;
  bool is_open() const override { return open_; }
  bool Run() override;
  bool Pause() override;
  bool Stop() override;
  double Duration() const override { return open_ ? media_.duration : 0.0; }
  double CurrentPosition() const override;
  bool SetCurrentPosition(double seconds) override;
  bool SetRate(double rate) override;
  MediaGraphStatus status() const override;
  dsp::DspFilter* AudioFilter() const override { return filter_.get(); }

  // Call from a timer or after advancing the clock: posts the end of the stream once the
  // position has reached the duration. Returns true when it posted.
  bool check_end();
  // Reports a playback error as the real graph would (posted to the loop).
  void fail(const std::string& message);

  // Every call, in order ("Open <path>", "Run", "Pause", "Stop", "Close", "Seek 0", "Rate 1.5").
  std::vector<std::string> calls;

 private:
  double elapsed_now() const;
  void arm_end();
  Clock& clock_;
  EventLoop* loop_ = nullptr;
  std::unique_ptr<Timer> end_timer_;
  std::unique_ptr<dsp::DspFilter> filter_;
  bool open_ = false;
  bool running_ = false;
  bool ended_ = false;
  Media media_;
  std::filesystem::path path_;
  double base_position_ = 0.0;  // position when last started or seeked
  Micros run_started_{0};
  double rate_ = 1.0;
  std::uint64_t generation_ = 0;
  std::string last_error_;
};

}  // namespace vocari::fakes
