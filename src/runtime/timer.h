#pragma once
// A window timer with the semantics the jukebox relies on: an interval in milliseconds,
// an Enabled switch, ticks delivered by the event loop and never re-entrantly into a tick
// that is still running (a tick that pumps events does not see itself fire again).
#include <functional>
#include <string>

#include "platform/clock.h"

namespace vocari {

class EventLoop;

class Timer {
 public:
  Timer(EventLoop& loop, std::string name, int interval_ms, bool enabled);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void on_tick(std::function<void()> handler) { handler_ = std::move(handler); }

  const std::string& name() const { return name_; }
  int Interval() const { return interval_ms_; }
  bool Enabled() const { return enabled_; }
  // Changing the interval of a running timer restarts its count.
  void set_Interval(int ms);
  // Enabling starts the count from now; enabling a running timer keeps its count.
  void set_Enabled(bool on);
  // True while the timer is enabled with a positive interval.
  bool running() const { return enabled_ && interval_ms_ > 0; }
  Micros due() const { return due_; }
  bool in_tick() const { return in_tick_; }

 private:
  friend class EventLoop;
  void fire(Micros now);

  EventLoop& loop_;
  std::string name_;
  int interval_ms_;
  bool enabled_;
  bool in_tick_ = false;
  Micros due_{0};
  std::function<void()> handler_;
};

}  // namespace vocari
