#pragma once
// A media graph that plays nothing: files are "rendered" by a table of extensions (or by
// explicit entries per path), position moves with the virtual clock while running, and the
// end of the stream is posted to the loop when the position reaches the duration.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/media_graph.h"
#include "runtime/event_loop.h"

namespace vocari::fakes {

class FakeMediaGraph final : public MediaGraph {
 public:
  struct Media {
    OpenResult result = OpenResult::WithVideo;
    double duration = 30.0;
  };

  explicit FakeMediaGraph(EventLoop& loop) : loop_(loop) {}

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

  // Call from a timer or after advancing the clock: posts the end of the stream once the
  // position has reached the duration. Returns true when it posted.
  bool check_end();
  // Reports a playback error as the real graph would (posted to the loop).
  void fail(const std::string& message);

  // Every call, in order ("Open <path>", "Run", "Pause", "Stop", "Close", "Seek 0", "Rate 1.5").
  std::vector<std::string> calls;

 private:
  double elapsed_now() const;
  EventLoop& loop_;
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
