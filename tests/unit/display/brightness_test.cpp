/*
 * These tests cover brightness levels 0 to 50. Each level maps to an exponent and then to a
 * 256-entry ramp per channel, and GammaFromRamp reads a level back from a ramp. ToneTable turns a
 * ramp into a renderer table for displays that take no ramp. Brightness drives a FakeScreen and a
 * Slider: it steps by five within the limits, applies level 50 as 47, restores the ramp saved at
 * start on request and again when it is destroyed.
 */
#include "display/brightness.h"

#include <gtest/gtest.h>

#include "fakes/fake_screen.h"

namespace vocari::display {
namespace {

struct RampCase {
  int level;
  double exponent;
  // Entries 0, 128 and 255 of the red ramp are checked, and green and blue must equal red.
  int first, middle, last;  // entries 0, 128, 255
  int level_back;           // GammaFromRamp of the ramp
};

// Reading back mostly returns the level. The exceptions are 0, which reads as 2, 10 as 11, and 50
// as 47.
TEST(GammaFormulas, RampAndLevelOfEachStep) {
  // clang-format off
  const RampCase cases[] = {
      {0,  4.995005, 1,     2137,  65523, 2},
      {10, 3.996004, 1,     4237,  65525, 11},
      {20, 2.997003, 1,     8402,  65528, 20},
      {40, 0.999001, 258,   33045, 65533, 40},
      {45, 0.499500, 4108,  46536, 65534, 45},
      {50, 0.299700, 12438, 53366, 65535, 47},  // 50 is taken as 47: never a flat ramp
  };
  // clang-format on
  for (const RampCase& c : cases) {
    SCOPED_TRACE(c.level);
    EXPECT_NEAR(GammaExponent(c.level), c.exponent, 1e-6);
    const GammaRamp r = GammaRampFor(GammaExponent(c.level));
    EXPECT_EQ(r.red[0], c.first);
    EXPECT_EQ(r.red[128], c.middle);
    EXPECT_EQ(r.red[255], c.last);
    EXPECT_EQ(r.green, r.red);
    EXPECT_EQ(r.blue, r.red);
    EXPECT_EQ(GammaFromRamp(r), c.level_back);
  }
  // The identity ramp of a display stands for level 40, the neutral step.
  EXPECT_EQ(GammaFromRamp(fakes::FakeScreen::identity_ramp()), 40);
  // Exponent 0 would wrap every entry to 0 (65535.5 rounds to 65536).
  EXPECT_EQ(GammaRampFor(0).red[200], 0);
}

// An identity ramp, or one within a step of it, gives an empty table, so the renderer has nothing
// to apply. Otherwise the table has 768 byte values, three channels of 256 with equal entries.
TEST(GammaFormulas, TheRendererTableFollowsTheRampAndSkipsTheNeutralOne) {
  EXPECT_TRUE(ToneTable(fakes::FakeScreen::identity_ramp()).empty());
  EXPECT_TRUE(ToneTable(GammaRampFor(GammaExponent(40))).empty()) << "within one step of the identity";
  const auto dark = ToneTable(GammaRampFor(GammaExponent(10)));
  ASSERT_EQ(dark.size(), 768u);
  EXPECT_EQ(dark[255], 255);
  EXPECT_LT(dark[128], 128 / 4);
  EXPECT_EQ(dark[256 + 128], dark[128]);
  const auto bright = ToneTable(GammaRampFor(GammaExponent(50)));
  EXPECT_GT(bright[64], 150);
}

struct BrightnessFixture {
  // has_gamma decides whether the screen takes a ramp at all, or the renderer's tone table is used
  // instead.
  explicit BrightnessFixture(bool display_ramp) { screen.has_gamma = display_ramp; }
  fakes::FakeScreen screen;
  Slider slider{0, 50, 0};
};

// From 40, three GammaAdd calls give 45, 50 and 50 again, held at the top. Ten GammaSub calls
// would reach 0, and fifteen show it stays there.
TEST(Brightness, KeysStepByFiveWithinTheLimitsAndLevel50IsNotFlat) {
  BrightnessFixture fx(true);
  Brightness b(fx.screen, fx.slider);
  b.Initialize(40);
  EXPECT_TRUE(b.GammaAvailable);
  EXPECT_TRUE(b.display_applies());
  b.GammaAdd();
  EXPECT_EQ(b.BrightnessStep, 45);
  b.GammaAdd();
  b.GammaAdd();
  EXPECT_EQ(b.BrightnessStep, 50);
  EXPECT_EQ(fx.slider.Value, 50);
  EXPECT_EQ(fx.screen.ramp, GammaRampFor(GammaExponent(47)));
  EXPECT_NE(fx.screen.ramp.red[0], fx.screen.ramp.red[255]) << "level 50 by the keys is not a white screen";
  for (int i = 0; i < 15; ++i) b.GammaSub();
  EXPECT_EQ(b.BrightnessStep, 0);
  EXPECT_EQ(fx.screen.ramp, GammaRampFor(GammaExponent(0)));
}

TEST(Brightness, RestoreBringsTheSavedRampBackAndTheStepContinues) {
  BrightnessFixture fx(true);
  // Level 20's ramp stands for whatever the display held before Brightness took over.
  fx.screen.ramp = GammaRampFor(GammaExponent(20));  // what the display had before us
  const GammaRamp before = fx.screen.ramp;
  {
    Brightness b(fx.screen, fx.slider);
    b.Initialize(30);
    EXPECT_EQ(fx.screen.ramp, GammaRampFor(GammaExponent(30)));
    b.Restore_Gamma();
    EXPECT_EQ(fx.screen.ramp, before);
    // The slider shows 20, the level read back from the saved ramp, while BrightnessStep keeps 30.
    EXPECT_EQ(fx.slider.Value, 20);
    EXPECT_EQ(b.BrightnessStep, 30) << "the step is not changed by the restore";
    b.GammaAdd();
    EXPECT_EQ(b.BrightnessStep, 35);
    EXPECT_EQ(fx.screen.ramp, GammaRampFor(GammaExponent(35)));
  }
  EXPECT_EQ(fx.screen.ramp, before) << "the ramp of the start comes back when the program ends";
}

// Two GammaSub calls from 40 give 30, and its tone table is used. Restore brings back the saved
// identity ramp, so the table is empty again. The screen's ramp is set zero times.
TEST(Brightness, WithoutADisplayRampTheRendererAppliesIt) {
  BrightnessFixture fx(false);
  Brightness b(fx.screen, fx.slider);
  b.Initialize(40);
  EXPECT_TRUE(b.GammaAvailable) << "brightness always works";
  EXPECT_FALSE(b.display_applies());
  EXPECT_TRUE(b.tone().empty());
  b.GammaSub();
  b.GammaSub();
  EXPECT_EQ(b.tone(), ToneTable(GammaRampFor(GammaExponent(30))));
  b.Restore_Gamma();
  EXPECT_TRUE(b.tone().empty()) << "the saved ramp is the identity";
  EXPECT_EQ(fx.screen.ramp_sets, 0);
}

// A start level of 70 is held to the slider's 50 and applied as 47, like level 50 by the keys.
TEST(Brightness, AStartLevelOutOfRangeIsHeldToTheSlider) {
  BrightnessFixture fx(true);
  Brightness b(fx.screen, fx.slider);
  b.Initialize(70);
  EXPECT_EQ(fx.slider.Value, 50);
  EXPECT_EQ(fx.screen.ramp, GammaRampFor(GammaExponent(47)));
}

}  // namespace
}  // namespace vocari::display
