/*
 * Times are microseconds since construction. wait_until sleeps until the deadline or a wake, then
 * clears the wake flag, so a wake that came before a wait ends that wait at once.
 */
#include "platform/linux/steady_clock.h"

namespace vocari::linux_backend {

SteadyClock::SteadyClock() : origin_(std::chrono::steady_clock::now()) {}

Micros SteadyClock::now() const {
  return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - origin_);
}

void SteadyClock::wait_until(Micros deadline) {
  std::unique_lock lock(mutex_);
  // Micros::max() means no deadline: only a wake ends the wait.
  if (deadline == Micros::max()) {
    cv_.wait(lock, [this] { return woken_; });
  } else {
    cv_.wait_until(lock, origin_ + deadline, [this] { return woken_; });
  }
  woken_ = false;
}

void SteadyClock::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  cv_.notify_one();
}

}  // namespace vocari::linux_backend
