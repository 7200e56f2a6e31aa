// The practice loop on the fake graph and the virtual clock: the marks, the timer interval, the
// jumps back to the start point, and what a song start and KeyNormal leave of it.
#include <gtest/gtest.h>

#include "app/state_dump.h"
#include "unit/recording/recording_fixture.h"

namespace vocari::recording {
namespace {

using Fx = RecordingFixture;

int seeks(const Fx& t) {
  int n = 0;
  for (const auto& c : t.fake.media.calls) n += c.rfind("Seek", 0) == 0;
  return n;
}

TEST(PracticeLoop, MarksAt30And41Point5LoopTwelveAndAHalfSeconds) {
  Fx t;
  t.play_song();
  t.wait(30.0);
  t.press("F3");
  EXPECT_EQ(t.status(), "【練唱起點】");
  EXPECT_EQ(t.f().practice.PracticeStep, 1);
  EXPECT_NEAR(t.f().practice.LoopStart, 30.0, 1e-3);
  EXPECT_FALSE(t.f().Check2);
  EXPECT_TRUE(t.f().Timer2.Enabled());

  t.wait(11.5);
  t.press("F3");
  EXPECT_EQ(t.status(), "【練唱終點】");
  EXPECT_TRUE(t.f().Check2);
  EXPECT_NEAR(t.f().practice.LoopEnd, 42.5, 1e-3);
  EXPECT_NEAR(t.f().practice.LoopLength, 12.5, 1e-3);
  EXPECT_EQ(t.f().Timer2.Interval(), 12500);
  EXPECT_EQ(t.fake.media.status().state, "paused");
  const auto dump = dump_state(t.f())["practice"];
  EXPECT_EQ(dump["PracticeStep"], 2);
  EXPECT_EQ(dump["Timer2"]["Interval"], 12500);
  EXPECT_TRUE(dump["Timer2"]["Enabled"].get<bool>());
  EXPECT_TRUE(dump["Check2"].get<bool>());

  // Paused for one loop length, then from the start point.
  t.wait(12.4);
  EXPECT_NEAR(t.position(), 41.5, 1e-2);
  t.wait(0.2);
  EXPECT_EQ(t.status(), "【練唱進行... 長度: 12 秒】");
  EXPECT_EQ(t.fake.media.status().state, "playing");
  EXPECT_NEAR(t.position(), 30.1, 0.05);
  // Every loop length it is back at the start point.
  t.wait(12.5);
  EXPECT_NEAR(t.position(), 30.1, 0.05);
  EXPECT_LT(t.position(), 42.5);

  t.press("F3");
  EXPECT_EQ(t.status(), "【練唱:關閉】");
  EXPECT_EQ(t.f().practice.PracticeStep, 0);
  EXPECT_FALSE(t.f().Check2);
  EXPECT_FALSE(t.f().Timer2.Enabled());
  EXPECT_EQ(t.f().practice.LoopLength, 0);
  EXPECT_TRUE(t.f().Timer2keycode.Enabled());
  const double at = t.position();
  t.wait(20.0);
  EXPECT_NEAR(t.position(), at + 20.0, 0.05) << "the song plays on";
}

// A loop longer than 65.535 s keeps its length instead of restarting every millisecond.
TEST(PracticeLoop, SeventySecondLoopIsKeptWhole) {
  Fx t;
  t.play_song("左", 300.0);
  t.wait(10.0);
  t.press("F3");
  t.wait(69.0);
  t.press("F3");
  EXPECT_NEAR(t.f().practice.LoopLength, 70.0, 1e-3);
  EXPECT_EQ(t.f().Timer2.Interval(), 70000);
  const int before = seeks(t);
  t.wait(70.0 + 35.0);  // the paused length, then half a loop
  EXPECT_EQ(seeks(t) - before, 2) << "one jump back (set to the end, then to the start)";
  EXPECT_NEAR(t.position(), 45.0, 0.1);
  t.wait(70.0);
  EXPECT_EQ(seeks(t) - before, 4);
  EXPECT_NEAR(t.position(), 45.0, 0.1);
}

TEST(PracticeLoop, SongStartSuspendsTheLoopAndKeyNormalResetsIt) {
  Fx t;
  t.play_song();
  t.wait(5.0);
  t.press("F3");
  t.wait(5.0);
  t.press("F3");
  ASSERT_TRUE(t.f().Check2);
  // The next song: the loop falls silent, the step and the timer stay.
  t.clear_queue();
  t.play_song("右", 200.0, "/songs/b.mpg");
  EXPECT_FALSE(t.f().Check2);
  EXPECT_EQ(t.f().practice.PracticeStep, 2);
  EXPECT_TRUE(t.f().Timer2.Enabled());
  const double at = t.position();
  t.wait(15.0);
  EXPECT_NEAR(t.position(), at + 15.0, 0.05) << "no jump while the loop is suspended";
  // A step-2 press switches it off.
  t.press("F3");
  EXPECT_EQ(t.status(), "【練唱:關閉】");
  EXPECT_EQ(t.f().practice.PracticeStep, 0);

  // KeyNormal from a running loop.
  t.press("F3");
  t.wait(3.0);
  t.press("F3");
  ASSERT_TRUE(t.f().Check2);
  t.press("F7");
  EXPECT_FALSE(t.f().Check2);
  EXPECT_EQ(t.f().practice.PracticeStep, 0);
  EXPECT_FALSE(t.f().Timer2.Enabled());
  t.press("F3");
  EXPECT_EQ(t.status(), "【練唱起點】") << "the next press marks a new start";
}

TEST(PracticeLoop, KeyDoesNothingForKarSongsOrAnEmptyQueue) {
  for (const char* path : {"", "/songs/k.kar"}) {
    Fx t;
    if (*path) t.play_song("左", 200.0, path);
    t.press("F3");
    EXPECT_EQ(t.f().practice.PracticeStep, 0) << path;
    EXPECT_FALSE(t.f().Timer2.Enabled()) << path;
  }
}

TEST(PracticeLoop, SeekRelativeStaysWithinTheSong) {
  Fx t;
  t.play_song("左", 100.0);
  t.fake.media.Pause();
  t.fake.media.SetCurrentPosition(50.0);
  struct Case {
    double delta, expected;
  };
  for (const Case c : {Case{-60.0, 0.0}, Case{30.0, 30.0}, Case{80.0, 100.0}, Case{-25.0, 75.0}}) {
    t.f().practice.SeekRelative(c.delta);
    EXPECT_DOUBLE_EQ(t.position(), c.expected) << c.delta;
  }
}

}  // namespace
}  // namespace vocari::recording
