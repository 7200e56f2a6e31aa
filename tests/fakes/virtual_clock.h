#pragma once
// The test's clock: time moves only when the loop waits, and then jumps straight to the
// deadline, so a 7 s timer test runs in microseconds.
#include <atomic>
#include <stdexcept>

#include "platform/clock.h"

namespace vocari::fakes {

class VirtualClock final : public Clock {
 public:
  Micros now() const override { return now_; }
  void wait_until(Micros deadline) override {
    if (woken_.exchange(false)) return;  // something arrived: the wait ends at once
    if (deadline == Micros::max()) throw std::logic_error("the loop would wait forever: nothing is scheduled");
    if (deadline > now_) now_ = deadline;
    ++waits;
  }
  // Any thread (worker threads post their results and wake the loop).
  void wake() override { woken_ = true; }
  void advance(Micros d) { now_ += d; }

  int waits = 0;

 private:
  Micros now_{0};
  std::atomic<bool> woken_{false};
};

}  // namespace vocari::fakes
