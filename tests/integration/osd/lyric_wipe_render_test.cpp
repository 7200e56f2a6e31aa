// The karaoke wipe on the real renderer: the sung share of a caption's letters is drawn in the
// sung colours, the rest in the caption's own; the still picture of the video area.
#include <gtest/gtest.h>

#include "fakes/temp_folder.h"
#include "offscreen_render.h"
#include "osd/caption.h"

namespace vocari {
namespace {

using testing::frame_of;
using testing::Pixels;
using testing::render_offscreen;

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlueBgr = 0x800000;
constexpr std::uint32_t kOrangeBgr = 0x0080FF;

bool orange(std::uint32_t p) {
  return Pixels::r(p) > 200 && Pixels::g(p) > 90 && Pixels::g(p) < 170 && Pixels::b(p) < 60;
}
bool white(std::uint32_t p) { return Pixels::r(p) > 230 && Pixels::g(p) > 230 && Pixels::b(p) > 230; }

class LyricWipeRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.open(480, 120)); }
  CaptionDraw row(double wipe) {
    osd::Caption c("row", "我愛你我愛你");
    c.set_Font("標楷體", 36, true);
    c.set_CaptionINColor(kWhite);
    c.set_CaptionOUTColor(kBlueBgr);
    c.set_CaptionShadowed(false);
    c.set_measurer(screen.text_measurer());
    c.set_AutoSize(true);
    c.move(150, 150);
    CaptionDraw d = c.draw();
    d.wipe = wipe;
    d.wipe_in_color = kOrangeBgr;
    d.wipe_out_color = 0x00FF00;  // green: no white in the sung part
    return d;
  }
  // Counts of sung (orange) and unsung (white) letter pixels left and right of x = split.
  struct Halves {
    int sung_left = 0, sung_right = 0, plain_left = 0, plain_right = 0;
  };
  Halves halves(const Pixels& p, int split) {
    Halves h;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const auto px = p.at(x, y);
        (x < split ? h.sung_left : h.sung_right) += orange(px) ? 1 : 0;
        (x < split ? h.plain_left : h.plain_right) += white(px) ? 1 : 0;
      }
    return h;
  }
  sdl::SdlScreen screen{true};
};

TEST_F(LyricWipeRender, TheWipedShareHasTheSungColourAndTheRestNot) {
  const Rect ink = render_offscreen(screen, frame_of(0, {row(-1)}, 480, 120)).ink(0);
  ASSERT_GT(ink.w, 100);
  const int middle = ink.x + ink.w / 2;
  const struct {
    double wipe;
    bool sung_left, sung_right, plain_left, plain_right;
  } cases[] = {{0, false, false, true, true}, {0.5, true, false, false, true}, {1, true, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wipe);
    const Pixels p = render_offscreen(screen, frame_of(0, {row(c.wipe)}, 480, 120));
    // A margin of a few pixels each side of the cut: the letters straddle it.
    const Halves left = halves(p, middle - 4), right = halves(p, middle + 4);
    EXPECT_EQ(left.sung_left > 50, c.sung_left);
    EXPECT_EQ(right.sung_right > 50, c.sung_right);
    EXPECT_EQ(left.plain_left > 50, c.plain_left);
    EXPECT_EQ(right.plain_right > 50, c.plain_right);
    const Rect now = p.ink(0);
    EXPECT_TRUE(now.x == ink.x && now.y == ink.y && now.w == ink.w && now.h == ink.h)
        << "the wipe changes colours, not the shape";
  }
}

TEST_F(LyricWipeRender, AStillPictureFillsItsAreaUnderTheCaptions) {
  fakes::TempFolder dir;
  const auto png = dir / "green.png";
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 255, 0));
  ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
  SDL_FreeSurface(s);
  DrawList f = frame_of(0, {row(0.5)}, 480, 120);
  f.picture = png.string();
  f.picture_area = {0, 0, 240, 120};
  const Pixels p = render_offscreen(screen, f);
  EXPECT_EQ(p.at(2, 2), 0x00FF00u);
  EXPECT_EQ(p.at(239, 119), 0x00FF00u);
  EXPECT_EQ(p.at(300, 2), 0u) << "outside its area the background stays";
  EXPECT_GT(p.count(orange), 50) << "the captions lie over it";
}

}  // namespace
}  // namespace vocari
