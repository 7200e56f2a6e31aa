/*
 * Blocks the three exit signals in the constructing thread and, once started, takes them on a
 * watcher thread that checks a stop flag every tenth of a second. Start first stops any earlier
 * watcher, so the callback is never replaced while a watcher still runs.
 */
#include "platform/linux/exit_signals.h"

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace vocari::linux_backend {

namespace {
sigset_t exit_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGHUP);
  return set;
}
}  // namespace

ExitSignals::ExitSignals() {
  const sigset_t set = exit_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

ExitSignals::~ExitSignals() { stop(); }

void ExitSignals::start(std::function<void(int)> on_signal) {
  stop();
  on_signal_ = std::move(on_signal);
  stop_ = false;
  watcher_ = std::thread([this] {
    const sigset_t set = exit_set();
    // A short timeout, so stop() is answered within a tenth of a second.
    const timespec tick{0, 100'000'000};
    while (!stop_.load(std::memory_order_acquire)) {
      const int sig = sigtimedwait(&set, nullptr, &tick);
      // sigtimedwait returns -1 on timeout or interruption, so only a real signal number reaches
      // the callback.
      if (sig > 0 && on_signal_) on_signal_(sig);
    }
  });
}

void ExitSignals::stop() {
  stop_.store(true, std::memory_order_release);
  if (watcher_.joinable()) watcher_.join();
}

}  // namespace vocari::linux_backend
