/*
 * These tests cover DisplayModes on a FakeScreen. SaveDisplayMode records the mode found, and
 * ChangeRes builds the mode to apply from its arguments and the last mode. It counts each
 * application, resizes the logical screen and remembers the last mode, and RestoreDisplayMode goes
 * back to the mode found. limit_to_found caps a requested mode field by field.
 */
#include "display/display_mode.h"

#include <gtest/gtest.h>

#include "fakes/fake_screen.h"

namespace vocari::display {
namespace {

bool same(const Mode& a, const Mode& b) {
  return a.width == b.width && a.height == b.height && a.bits == b.bits && a.frequency == b.frequency;
}

struct ChangeCase {
  const char* name;
  Mode args;
  // The mode record handed over also sets the logical screen's size.
  Mode applied;  // the record handed over (and the logical screen's size)
  Mode last;     // the last mode afterwards
  int applied_count;
};

// Zero arguments take the last mode's values. All zeros apply nothing. Width and height with bits
// but no frequency count one application, yet keep 1024x768x16@75.
TEST(ChangeRes, EachCaseAppliesAndRemembersItsFields) {
  // The monitor runs 1920x1080x32 at 60 Hz; before each case the last mode is 1024x768x16@75.
  // clang-format off
  const ChangeCase cases[] = {
      {"ChangeResol", {800, 600, 0, 0},   {800, 600, 16, 75},    {800, 600, 16, 75},   1},
      {"ChangeColor", {0, 0, 32, 0},      {1024, 768, 32, 75},   {1024, 768, 32, 75},  1},
      {"ChangeFreq",  {0, 0, 0, 60},      {1024, 768, 16, 60},   {1024, 768, 16, 60},  1},
      {"ChangeAll",   {640, 480, 8, 70},  {640, 480, 8, 70},     {640, 480, 8, 70},    1},
      {"nothing",     {0, 0, 0, 0},       {1024, 768, 16, 75},   {1024, 768, 16, 75},  0},
      {"other",       {800, 600, 16, 0},  {1024, 768, 16, 75},   {1024, 768, 16, 75},  1},
  };
  // clang-format on
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeScreen screen;
    screen.mode = {1920, 1080, 32, 60};
    DisplayModes d(screen);
    d.SaveDisplayMode();
    // Each case first sets the last mode to 1024x768x16@75 on a fresh screen, so the cases do not
    // affect each other.
    d.ChangeRes(1024, 768, 16, 75);
    const int before = d.applied_count();
    d.ChangeRes(c.args.width, c.args.height, c.args.bits, c.args.frequency);
    EXPECT_TRUE(same(d.current(), c.applied));
    EXPECT_TRUE(same(d.last(), c.last));
    // Only the applications made by the case's own call are counted.
    EXPECT_EQ(d.applied_count() - before, c.applied_count);
    EXPECT_EQ(screen.logical_w, c.applied.width);
    EXPECT_EQ(screen.logical_h, c.applied.height);
    EXPECT_TRUE(same(d.logical_screen(), c.applied));
  }
}

// A bits value of 0 with a new size reapplies the mode found, 1280x720x24@50, and leaves last()
// empty. After a later change, restore sets both current and last to the mode found.
TEST(ChangeRes, AColourDepthOfZeroReappliesTheModeFoundAndRestoreGoesBackToIt) {
  fakes::FakeScreen screen;
  screen.mode = {1280, 720, 24, 50};
  DisplayModes d(screen);
  d.SaveDisplayMode();
  d.ChangeRes(800, 600, 0, 60);  // case "other": the record still holds the mode found
  EXPECT_TRUE(same(d.current(), {1280, 720, 24, 50}));
  EXPECT_TRUE(same(d.last(), {}));
  d.ChangeRes(800, 600, 32, 50);
  d.RestoreDisplayMode();
  EXPECT_TRUE(same(d.current(), {1280, 720, 24, 50}));
  EXPECT_TRUE(same(d.last(), {1280, 720, 24, 50}));
}

// Width, height, bits and frequency are each capped at the found mode's value: 1024x768x32@75
// becomes 800x600x32@60. Smaller values and a bits value of 0 pass through unchanged.
TEST(ChangeRes, TheLimitsOfTheModeFound) {
  fakes::FakeScreen screen;
  screen.mode = {800, 600, 32, 60};
  DisplayModes d(screen);
  d.SaveDisplayMode();
  EXPECT_TRUE(same(d.limit_to_found({1024, 768, 32, 75}), {800, 600, 32, 60}));
  EXPECT_TRUE(same(d.limit_to_found({640, 480, 16, 50}), {640, 480, 16, 50}));
  EXPECT_TRUE(same(d.limit_to_found({800, 480, 0, 60}), {800, 480, 0, 60}));
}

}  // namespace
}  // namespace vocari::display
