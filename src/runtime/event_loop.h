#pragma once
// The one user-interface loop. It pumps input sources, messages posted from other threads
// (media bus, script reader) and due timers, then sleeps until the next deadline or the
// next wake-up. There is no busy loop: an idle program sleeps until its next timer.
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace vocari {

class Timer;

// Something the loop polls at every pump: keyboard/mouse, a test script.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Deliver what is pending now. Returns true when something was delivered.
  virtual bool pump() = 0;
  // The earliest time this source wants to be polled again without a wake-up
  // (a script's next command). Micros::max() when it waits for wake-ups only.
  virtual Micros next_deadline() const { return Micros::max(); }
};

class EventLoop {
 public:
  explicit EventLoop(Clock& clock) : clock_(clock) {}
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  Clock& clock() { return clock_; }
  Micros now() const { return clock_.now(); }

  void add_source(InputSource* source);
  void remove_source(InputSource* source);

  // Queue work for the user-interface thread. Any thread.
  void post(std::function<void()> work);

  // "Let pending events run": input, posted messages and due timers, without waiting.
  void DoEvents();

  // Waits `seconds` while events run (busy operations use this; keys that arrive are
  // handled by their own rules, e.g. dropped while KeyReady is off).
  void WaitSeconds(double seconds);
  // Runs events until `done()` is true; sleeps between events.
  void run_until(const std::function<bool()>& done);
  // Runs events until the clock has advanced by `duration`.
  void run_for(Micros duration);

  // Asks run_until to return after the current pump (e.g. the process is exiting).
  void request_stop() { stop_requested_ = true; }
  bool stop_requested() const { return stop_requested_; }

  // Called by Timer.
  void register_timer(Timer* t);
  void unregister_timer(Timer* t);
  void timer_changed() { clock_.wake(); }

 private:
  // Returns the time of the next thing to do (timer due or source deadline).
  Micros next_deadline() const;
  void wait_for_next(Micros limit);

  Clock& clock_;
  std::vector<InputSource*> sources_;
  std::vector<Timer*> timers_;
  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool stop_requested_ = false;
};

}  // namespace vocari
