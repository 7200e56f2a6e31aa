/*
 * Drives Timer and EventLoop on a fakes::VirtualClock, so every expected tick time is exact and no
 * test really sleeps. Waiting through the loop moves the virtual clock from deadline to deadline
 * and fires each timer that has fallen due. Some tests instead move the clock by hand and call
 * DoEvents to see what a single pass fires. The checks fix when a timer's count starts and
 * restarts, that ticks missed while the loop was blocked are dropped, that a waiting tick is not
 * re-entered, and that an empty loop refuses to wait forever.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fakes/virtual_clock.h"
#include "runtime/event_loop.h"
#include "runtime/timer.h"

namespace vocari {
namespace {

using std::chrono::milliseconds;

struct Fixture : ::testing::Test {
  fakes::VirtualClock clock;
  EventLoop loop{clock};
  // Dividing by 1000 gives milliseconds, matching the intervals the timers below are built with.
  long ms() const { return static_cast<long>(clock.now().count() / 1000); }
};

TEST_F(Fixture, TimerFiresEveryIntervalOnVirtualTime) {
  Timer t(loop, "Timer3", 7000, true);
  std::vector<long> at;
  t.on_tick([&] { at.push_back(ms()); });
  loop.WaitSeconds(30);
  // The ticks fall at 7000 through 28000. The next one, at 35000, lies past the 30-second wait,
  // which ends on exactly 30000.
  EXPECT_EQ(at, (std::vector<long>{7000, 14000, 21000, 28000}));
  EXPECT_EQ(ms(), 30000);
}

TEST_F(Fixture, DisabledTimerNeverFiresAndEnablingStartsTheCountFromNow) {
  Timer t(loop, "T", 1000, false);
  std::vector<long> at;
  t.on_tick([&] { at.push_back(ms()); });
  loop.WaitSeconds(2.5);
  EXPECT_TRUE(at.empty());
  t.set_Enabled(true);
  loop.WaitSeconds(1.2);
  // Enabled at 2500 with a 1000 ms interval, the timer first ticks at 3500, inside the wait that
  // ends at 3700.
  EXPECT_EQ(at, (std::vector<long>{3500}));
}

TEST_F(Fixture, OneShotTimerDisablesItselfInItsTick) {
  Timer hide(loop, "Timer2keycode", 2000, true);
  int ticks = 0;
  hide.on_tick([&] {
    ++ticks;
    hide.set_Enabled(false);
  });
  loop.WaitSeconds(10);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(hide.Enabled());
}

TEST_F(Fixture, ChangingTheIntervalOfARunningTimerRestartsItsCount) {
  Timer t(loop, "Timer2keycode", 2000, true);
  std::vector<long> at;
  t.on_tick([&] {
    at.push_back(ms());
    t.set_Enabled(false);
  });
  loop.WaitSeconds(1.5);
  t.set_Interval(8000);  // the number entry wants the full eight seconds
  loop.WaitSeconds(10);
  // Set at 1500, the new interval counts from that moment: 1500 + 8000 = 9500. The tick does not
  // fall at 2000 or at 8000.
  EXPECT_EQ(at, (std::vector<long>{9500}));
  EXPECT_EQ(t.Interval(), 8000);  // the last interval set stays
}

TEST_F(Fixture, EnablingARunningTimerKeepsItsCount) {
  Timer t(loop, "T", 2000, true);
  std::vector<long> at;
  t.on_tick([&] { at.push_back(ms()); });
  loop.WaitSeconds(1.5);
  t.set_Enabled(true);
  loop.WaitSeconds(1);
  // Re-enabling at 1500 leaves the due time at 2000. A restart would have moved the tick to 3500.
  EXPECT_EQ(at, (std::vector<long>{2000}));
}

TEST_F(Fixture, ATickThatWaitsIsNotReenteredButOtherTimersKeepRunning) {
  Timer flash(loop, "TmrFlashWord", 100, true);
  Timer other(loop, "Timer1", 100, true);
  int depth = 0, max_depth = 0, flash_ticks = 0, other_ticks = 0;
  flash.on_tick([&] {
    ++flash_ticks;
    max_depth = std::max(max_depth, ++depth);
    loop.WaitSeconds(1);  // a one-second pause inside the tick
    --depth;
  });
  other.on_tick([&] { ++other_ticks; });
  // The nested wait inside flash's tick keeps firing other every 100 ms but does not fire flash
  // again, so depth never passes 1.
  loop.WaitSeconds(2.05);
  EXPECT_EQ(max_depth, 1);
  EXPECT_GE(other_ticks, 19);  // the 100 ms timer ran on during the pauses
  EXPECT_LE(flash_ticks, 2);
}

TEST_F(Fixture, TimersDueTogetherFireInTheOrderTheyFellDue) {
  Timer a(loop, "A", 300, true);
  clock.advance(milliseconds(100));
  Timer b(loop, "B", 100, true);  // due at 200, before A at 300
  std::vector<std::string> order;
  a.on_tick([&] { order.push_back("A"); });
  b.on_tick([&] { order.push_back("B"); });
  // Due times decide the order, not creation order: B, due at 200, fires before A, due at 300.
  clock.advance(milliseconds(500));  // both overdue
  loop.DoEvents();
  EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
}

TEST_F(Fixture, ALateTimerDoesNotCatchUpWithMissedTicks) {
  Timer t(loop, "T", 100, true);
  int ticks = 0;
  t.on_tick([&] { ++ticks; });
  clock.advance(milliseconds(1000));  // a long blocking operation
  loop.DoEvents();
  loop.DoEvents();
  EXPECT_EQ(ticks, 1);
  // The next due time counts from when the late tick ran, not from the missed schedule.
  EXPECT_EQ(t.due(), clock.now() + milliseconds(100));
}

TEST_F(Fixture, ATimerDestroyedByAnEarlierTickDoesNotFire) {
  auto victim = std::make_unique<Timer>(loop, "victim", 100, true);
  Timer killer(loop, "killer", 50, true);
  int victim_ticks = 0;
  victim->on_tick([&] { ++victim_ticks; });
  // killer, due at 50, runs first in the same pass and destroys victim, even though victim was
  // also overdue at 200.
  killer.on_tick([&] { victim.reset(); });
  clock.advance(milliseconds(200));
  loop.DoEvents();
  EXPECT_EQ(victim_ticks, 0);
}

TEST_F(Fixture, WaitSecondsSleepsUntilDeadlinesInsteadOfSpinning) {
  Timer t(loop, "Timer3", 7000, true);
  t.on_tick([] {});
  loop.WaitSeconds(70);
  EXPECT_LE(clock.waits, 25);  // one wait per timer tick and deadline, not thousands of polls
}

TEST_F(Fixture, PostedWorkRunsOnTheLoop) {
  int ran = 0;
  // post only queues the work. It runs on the loop's next pass.
  loop.post([&] { ++ran; });
  EXPECT_EQ(ran, 0);
  loop.DoEvents();
  EXPECT_EQ(ran, 1);
}

TEST_F(Fixture, RunUntilWithNothingScheduledIsReportedNotHung) {
  // With no timer and no posted work, nothing can ever make the predicate true, so the loop throws
  // instead of waiting.
  EXPECT_THROW(loop.run_until([] { return false; }), std::logic_error);
}

}  // namespace
}  // namespace vocari
