#pragma once
// The test's clock: time moves only when the loop waits, and then jumps straight to the
// deadline, so a 7 s timer test runs in microseconds.
#include <stdexcept>

#include "platform/clock.h"

namespace vocari::fakes {

class VirtualClock final : public Clock {
 public:
  Micros now() const override { return now_; }
  void wait_until(Micros deadline) override {
    if (woken_) {  // something arrived: the wait ends at once
      woken_ = false;
      return;
    }
    if (deadline == Micros::max()) throw std::logic_error("the loop would wait forever: nothing is scheduled");
    if (deadline > now_) now_ = deadline;
    ++waits;
  }
  void wake() override { woken_ = true; }
  void advance(Micros d) { now_ += d; }

  int waits = 0;

 private:
  Micros now_{0};
  bool woken_ = false;
};

}  // namespace vocari::fakes
