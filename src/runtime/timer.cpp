/*
 * A timer is registered with its event loop for its whole lifetime. Each change to its interval or
 * Enabled wakes the loop so its sleep is recomputed, and the loop calls fire when the timer falls
 * due.
 */
#include "runtime/timer.h"

#include "runtime/event_loop.h"

namespace vocari {

Timer::Timer(EventLoop& loop, std::string name, int interval_ms, bool enabled)
    : loop_(loop), name_(std::move(name)), interval_ms_(interval_ms), enabled_(false) {
  loop_.register_timer(this);
  set_Enabled(enabled);
}

Timer::~Timer() { loop_.unregister_timer(this); }

void Timer::set_Interval(int ms) {
  interval_ms_ = ms;
  if (running()) due_ = loop_.now() + std::chrono::milliseconds(ms);
  loop_.timer_changed();
}

void Timer::set_Enabled(bool on) {
  if (on && !enabled_) due_ = loop_.now() + std::chrono::milliseconds(interval_ms_);
  enabled_ = on;
  loop_.timer_changed();
}

void Timer::fire(Micros now) {
  const Micros step = std::chrono::milliseconds(interval_ms_);
  // A late tick does not queue up: the next one is a full interval away.
  due_ += step;
  // With a 100 ms interval, due at 1000 and fired at 1350, due first becomes 1100, which is still
  // past, so it becomes 1450.
  if (due_ <= now) due_ = now + step;
  if (!handler_) return;
  in_tick_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{in_tick_};
  handler_();
}

}  // namespace vocari
