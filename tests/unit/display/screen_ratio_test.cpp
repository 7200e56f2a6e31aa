// The screen ratio: each step's video area per screen width, the cycle, the stored setting.
#include <gtest/gtest.h>

#include "unit/playback/playback_fixture.h"

namespace vocari::display {
namespace {

struct RatioCase {
  int width, height;
  const char* name;
  Rect picture;
  int video_w, video_h;
};

TEST(ScreenRatio, CorrectAspectSizesThePictureForEachRatioAndWidth) {
  const RatioCase cases[] = {
      {640, 480, "4:3", {20, 0, 640, 480}, 640, 480},     {800, 600, "4:3", {20, 0, 800, 600}, 800, 600},
      {1024, 768, "4:3", {20, 0, 1024, 768}, 1024, 768},  {640, 480, "16:9", {20, 80, 640, 360}, 640, 360},
      {800, 600, "16:9", {20, 100, 800, 450}, 800, 450},  {1024, 768, "16:9", {20, 120, 1024, 576}, 1024, 576},
      {800, 600, "1:1", {0, 0, 840, 600}, 840, 600},      {800, 600, "", {0, 0, 800, 600}, 0, 0}};
  for (const RatioCase& c : cases) {
    playback::PlaybackFixture fx;
    Form1& f = fx.f();
    f.settings.sWidth = static_cast<std::int16_t>(c.width);
    f.settings.sHigh = static_cast<std::int16_t>(c.height);
    f.settings.AspectName = c.name;
    f.Picture1 = {0, 0, 800, 600};
    f.ratio.CorrectAspect();
    EXPECT_EQ(f.Picture1.x, c.picture.x) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.y, c.picture.y) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.w, c.picture.w) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.h, c.picture.h) << c.width << " " << c.name;
    EXPECT_EQ(f.ratio.video_width, c.video_w) << c.width << " " << c.name;
    EXPECT_EQ(f.ratio.video_height, c.video_h) << c.width << " " << c.name;
  }
}

TEST(ScreenRatio, TheKeyWalksTheRatiosAndStoresEach) {
  playback::PlaybackFixture fx;
  Form1& f = fx.f();
  f.KeyReady = true;
  f.settings.ScreenRatioStep = 0;
  for (const char* expected : {"1:1", "16:9", "4:3", "1:1"}) {
    fx.press("Alt+S");
    EXPECT_EQ(f.settings.AspectName, expected);
    EXPECT_EQ(f.LblTitle.text(), std::string("【螢幕比例】 ") + expected);
    EXPECT_NE(fakes::TempFolder::read(f.deffile.path()).find(std::string("比例=") + expected), std::string::npos);
  }
}

TEST(ScreenRatio, OpeningAVideoReappliesTheStoredRatio) {
  playback::PlaybackFixture fx;
  Form1& f = fx.f();
  f.settings.AspectName = "16:9";
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  EXPECT_EQ(f.settings.AspectName, "16:9");
  EXPECT_EQ(f.settings.ScreenRatioStep, 2);
  EXPECT_EQ(f.Picture1.y, 100);
  EXPECT_EQ(f.Picture1.h, 450);
  EXPECT_EQ(f.compose_frame().video.h, 450) << "the frame draws the video in the sized area";
}

}  // namespace
}  // namespace vocari::display
