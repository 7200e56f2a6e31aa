#pragma once
// SIGTERM, SIGINT and SIGHUP (terminal closed) end the program the way its exit procedure does:
// the constructor blocks them in the calling thread, so every thread started after it inherits
// the mask, and a watcher thread takes them with sigtimedwait and hands each to `on_signal`
// (which posts to the loop; no work runs in signal context). Build it first in main.
#include <atomic>
#include <functional>
#include <thread>

namespace vocari::linux_backend {

class ExitSignals {
 public:
  ExitSignals();
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  // Starts watching; a signal that came before is handled now. `on_signal` runs on the
  // watcher thread.
  void start(std::function<void(int signal)> on_signal);
  // Stops watching (joins the thread); signals after it stay pending until the process ends.
  void stop();

 private:
  std::function<void(int)> on_signal_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace vocari::linux_backend
