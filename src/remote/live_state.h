#pragma once
// What the phones see of the jukebox right now (the queue, the song playing, its position),
// published by the user-interface thread and read by the server's threads. A revision number
// counts the changes of the queue and of the song playing; a reader can wait for the next one.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace vocari::remote {

class LiveState {
 public:
  struct Snapshot {
    std::uint64_t revision = 0;
    std::string queue_json = R"({"playing":null,"queue":[]})";  // a JSON object
    std::string position_json = "null";                         // changes without a revision
  };

  // User-interface thread. A new `queue_json` (different from the last) counts as a change;
  // the position only goes with the next answer.
  void publish(std::string queue_json, std::string position_json) {
    {
      std::lock_guard lock(mutex_);
      now_.position_json = std::move(position_json);
      if (queue_json == now_.queue_json) return;
      now_.queue_json = std::move(queue_json);
      ++now_.revision;
    }
    changed_.notify_all();
  }

  Snapshot get() const {
    std::lock_guard lock(mutex_);
    return now_;
  }

  // Server threads: waits until the revision is past `since`, the state closes, or the time is
  // up; returns the state then.
  Snapshot wait_past(std::uint64_t since, std::chrono::milliseconds up_to) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, up_to, [&] { return closed_ || now_.revision > since; });
    return now_;
  }

  // Any thread: ends every wait now and every later wait at once (the program is ending).
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  Snapshot now_;
  bool closed_ = false;
};

}  // namespace vocari::remote
