/*
 * A Clock counting microseconds from its construction on the steady clock, sleeping in SDL's event
 * wait; wake pushes an event of a type registered once at construction.
 */
#include "platform/sdl/sdl_clock.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>

namespace vocari::sdl {

SdlClock::SdlClock() : origin_(std::chrono::steady_clock::now()), wake_event_(SDL_RegisterEvents(1)) {}

Micros SdlClock::now() const { return std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - origin_); }

void SdlClock::wait_until(Micros deadline) {
  int ms = -1;
  if (deadline != Micros::max()) {
    const auto left = deadline - now();
    if (left <= Micros::zero()) return;
    // Rounded up to whole milliseconds, so the wait never ends before the deadline; -1 waits
    // without limit.
    ms = static_cast<int>(std::min<long long>(INT_MAX, (left.count() + 999) / 1000));
  }
  SDL_WaitEventTimeout(nullptr, ms);
}

void SdlClock::wake() {
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

}  // namespace vocari::sdl
