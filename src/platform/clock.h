#pragma once
// Time is an input: the core reads time and waits only through this port. The real
// clock is monotonic; tests drive a virtual clock and never sleep.
#include <chrono>

namespace vocari {

using Micros = std::chrono::microseconds;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time since an arbitrary origin. User-interface thread.
  virtual Micros now() const = 0;
  // Blocks until `deadline` or until something woke the loop (input, a posted message),
  // whichever comes first. A virtual clock jumps to the deadline. User-interface thread.
  virtual void wait_until(Micros deadline) = 0;
  // Ends a wait early. Any thread.
  virtual void wake() = 0;
};

}  // namespace vocari
