#pragma once
#include <condition_variable>
#include <mutex>

#include "platform/clock.h"

namespace vocari::linux_backend {

// The monotonic clock; waits on a condition variable so an idle loop sleeps.
class SteadyClock : public Clock {
 public:
  SteadyClock();
  Micros now() const override;
  void wait_until(Micros deadline) override;
  void wake() override;

 private:
  std::chrono::steady_clock::time_point origin_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace vocari::linux_backend
