#pragma once
// The phone remote's requests: the room code, per-client limits, routes, validation and the
// JSON answers. Runs on the server's threads; it reads the song index and the live state and
// hands every action to the user-interface thread through RemoteActions, waiting for the
// outcome. It touches nothing of Form1.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/remote_server.h"
#include "remote/live_state.h"
#include "remote/song_index.h"

namespace vocari::remote {

// The host controls a phone may use.
enum class Control { Next, KeyUp, KeyDown, KeyNormal, Vocal, Pause, VolumeUp, VolumeDown };
std::optional<Control> control_named(std::string_view name);

// The answer of an action the user-interface thread ran.
struct Outcome {
  bool ran = false;     // false: the jukebox stayed busy (a long operation, a box) or is ending
  std::string result;   // reserve: "queued", "repeat", "not_found", "no_file"; control: "done"
  std::string message;  // the status line's text after the action
};

// Implemented on the user-interface side. Called on server threads; each call blocks until
// the user-interface thread has run the action or given up.
class RemoteActions {
 public:
  virtual ~RemoteActions() = default;
  virtual Outcome reserve(const std::string& code) = 0;
  virtual Outcome control(Control c) = 0;
};

struct ApiOptions {
  std::string room;                 // the room code every request must carry
  std::function<Micros()> now;      // monotonic time for the rate limit (any thread)
  double requests_per_second = 20;  // per client, on average
  double burst = 60;                // per client, at once
  int max_waiting_polls = 16;       // live-update requests held open at once
  std::chrono::milliseconds poll_wait{20000};
  std::size_t max_query_chars = 64;
  std::string page_html;  // the page served at "/"
};

class RemoteApi {
 public:
  RemoteApi(ApiOptions options, RemoteActions& actions, const LiveState& live);

  // Any server thread.
  HttpResponse handle(const HttpRequest& request);

  // The song index, swapped in whole when (re)loaded. Any thread.
  void set_index(std::shared_ptr<const SongIndex> index);
  std::shared_ptr<const SongIndex> index() const;

  // For the dump. Any thread.
  std::size_t clients_seen() const;
  std::string last_result() const;

  static constexpr std::size_t kMaxClients = 4096;

 private:
  bool allow(const std::string& client);
  HttpResponse route(const HttpRequest& r);
  HttpResponse search(const HttpRequest& r);
  HttpResponse browse(const HttpRequest& r, std::string_view what);
  HttpResponse reserve(const HttpRequest& r);
  HttpResponse control(const HttpRequest& r);
  HttpResponse events(const HttpRequest& r);
  void note(std::string result);

  ApiOptions options_;
  RemoteActions& actions_;
  const LiveState& live_;
  mutable std::mutex mutex_;  // guards everything below
  std::shared_ptr<const SongIndex> index_;
  struct Bucket {
    double tokens = 0;
    Micros at{0};
  };
  std::map<std::string, Bucket> buckets_;
  std::size_t clients_seen_ = 0;
  std::string last_result_;
  std::atomic<int> waiting_polls_{0};
};

}  // namespace vocari::remote
