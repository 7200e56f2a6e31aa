/*
 * Draws the status line's title label over a full-screen pale gradient caption with the real
 * offscreen SDL renderer. The test then finds the box of strong red pixels to check where the
 * letters sit and how large they are, and counts yellow pixels to check the outline.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "offscreen_render.h"
#include "osd/controls.h"
#include "osd/layout.h"
#include "settings/settings.h"

namespace vocari {
namespace {

// The status line at 800x600 over a bright picture: large red Kai letters with a yellow
// outline must stand out. VOCARI_SHOT=<file.png> keeps the picture for a look.
TEST(StatusLineShot, NextSongLineIsLegibleOverABrightPicture) {
  sdl::SdlScreen screen(true);
  ASSERT_TRUE(screen.open(800, 600));
  osd::FormControls controls;
  controls.set_measurer(screen.text_measurer());
  settings::Settings s;
  s.fntNameBig2 = "36";
  osd::TitleWordPostion(controls, s, 800, false);
  controls.LblTitle.set_Caption("【下首準備】- 月亮代表我的心");

  osd::Caption picture("picture", "");
  picture.set_Transparent(false);
  // Caption sizes are in units of 15 per screen pixel, so 800 * 15 spans the whole 800-pixel
  // width.
  picture.set_Width(800 * 15);
  picture.set_Height(600 * 15);
  picture.set_Gradient(2, 0xF0F8FF, 0xA0E0FF);  // a pale sky
  const DrawList frame = testing::frame_of(0, {picture.draw(), controls.LblTitle.draw()}, 800, 600);
  const testing::Pixels p = testing::render_offscreen(screen, frame);
  ASSERT_EQ(p.w, 800);

  // If no red is found, x0 stays 800 and x1 stays 0, giving a negative width that fails the checks
  // below.
  const Rect ink = [&] {
    int x0 = 800, x1 = 0, y0 = 600, y1 = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const auto px = p.at(x, y);
        if (testing::Pixels::r(px) > 200 && testing::Pixels::g(px) < 60 && testing::Pixels::b(px) < 60) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    // Width and height are x1 - x0 and y1 - y0, one pixel less than the span of the red pixels.
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }();
  EXPECT_GE(ink.x, 95) << "status line at its 800-pixel place";
  EXPECT_LT(ink.x, 140);
  EXPECT_GT(ink.h, 40) << "large letters (base 36 + 8 points)";
  EXPECT_GT(ink.w, 600);
  // Yellow is counted over the whole shot, not just inside the red box.
  const int yellow = p.count([](std::uint32_t x) {
    return testing::Pixels::r(x) > 220 && testing::Pixels::g(x) > 220 && testing::Pixels::b(x) < 60;
  });
  EXPECT_GT(yellow, 1500) << "a yellow outline around every letter";
  if (const char* keep = std::getenv("VOCARI_SHOT")) {
    EXPECT_TRUE(screen.screenshot(keep));
  }
}

}  // namespace
}  // namespace vocari
