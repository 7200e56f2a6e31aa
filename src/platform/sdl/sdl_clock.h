#pragma once
#include <chrono>

#include "platform/clock.h"

namespace vocari::sdl {

// The loop's clock while a real window is open: it waits in SDL's event queue, so a key or
// a mouse click ends the wait as well as a wake-up from another thread does.
class SdlClock : public Clock {
 public:
  SdlClock();
  Micros now() const override;
  void wait_until(Micros deadline) override;
  void wake() override;  // any thread

 private:
  std::chrono::steady_clock::time_point origin_;
  unsigned wake_event_;
};

}  // namespace vocari::sdl
