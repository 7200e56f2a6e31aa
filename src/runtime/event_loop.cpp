#include "runtime/event_loop.h"

#include <algorithm>

#include "runtime/timer.h"

namespace vocari {

void EventLoop::add_source(InputSource* source) { sources_.push_back(source); }

void EventLoop::remove_source(InputSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void EventLoop::post(std::function<void()> work) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(work));
  }
  clock_.wake();
}

void EventLoop::register_timer(Timer* t) { timers_.push_back(t); }

void EventLoop::unregister_timer(Timer* t) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
}

void EventLoop::DoEvents() {
  // Sources may add or remove sources while they run; iterate over a copy.
  const auto sources = sources_;
  for (InputSource* s : sources) {
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) s->pump();
  }

  std::deque<std::function<void()>> work;
  {
    std::lock_guard lock(posted_mutex_);
    work.swap(posted_);
  }
  for (auto& w : work) w();

  // Due timers fire in the order they fell due, each at most once per pump. A timer whose
  // tick is still running further up the stack is skipped.
  const Micros now = clock_.now();
  std::vector<Timer*> due;
  for (Timer* t : timers_) {
    if (t->running() && !t->in_tick() && t->due() <= now) due.push_back(t);
  }
  std::stable_sort(due.begin(), due.end(), [](Timer* a, Timer* b) { return a->due() < b->due(); });
  for (Timer* t : due) {
    // An earlier tick may have destroyed, stopped or re-armed this timer.
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (!t->running() || t->in_tick() || t->due() > clock_.now()) continue;
    t->fire(clock_.now());
  }
}

Micros EventLoop::next_deadline() const {
  Micros next = Micros::max();
  for (const Timer* t : timers_) {
    if (t->running() && !t->in_tick()) next = std::min(next, t->due());
  }
  for (const InputSource* s : sources_) next = std::min(next, s->next_deadline());
  return next;
}

void EventLoop::wait_for_next(Micros limit) {
  {
    std::lock_guard lock(posted_mutex_);
    if (!posted_.empty()) return;
  }
  const Micros deadline = std::min(limit, next_deadline());
  if (deadline <= clock_.now()) return;
  clock_.wait_until(deadline);
}

void EventLoop::WaitSeconds(double seconds) {
  const Micros end = clock_.now() + Micros(static_cast<long long>(seconds * 1e6));
  for (;;) {
    DoEvents();  // also runs once at the end time, so a timer due exactly then fires
    if (stop_requested_ || clock_.now() >= end) break;
    wait_for_next(end);
  }
}

void EventLoop::run_for(Micros duration) { WaitSeconds(static_cast<double>(duration.count()) / 1e6); }

void EventLoop::run_until(const std::function<bool()>& done) {
  while (!stop_requested_ && !done()) {
    DoEvents();
    if (stop_requested_ || done()) break;
    wait_for_next(Micros::max());
  }
}

}  // namespace vocari
