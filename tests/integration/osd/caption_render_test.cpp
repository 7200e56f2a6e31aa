#include <gtest/gtest.h>

#include "offscreen_render.h"
#include "osd/caption.h"
#include "osd/paint/caption_paint.h"

namespace vocari {
namespace {

using testing::frame_of;
using testing::Pixels;
using testing::render_offscreen;

constexpr std::uint32_t kWhiteBgr = 0xFFFFFF, kBlack = 0;
constexpr std::uint32_t kRed = 255, kYellow = 65535;

class CaptionRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.open(320, 200)); }
  // A caption at (10, 10) px with the status line's look.
  osd::Caption caption(const std::string& text) {
    osd::Caption c("c", text);
    c.set_Font("標楷體", 24, true);
    c.set_CaptionINColor(kRed);
    c.set_CaptionOUTColor(kYellow);
    c.set_measurer(screen.text_measurer());
    c.set_AutoSize(true);
    c.move(150, 150);
    return c;
  }
  Pixels draw(const osd::Caption& c, std::uint32_t bg = kBlack) {
    return render_offscreen(screen, frame_of(bg, {c.draw()}));
  }
  sdl::SdlScreen screen{true};
};

TEST_F(CaptionRender, AnOutlineMakesTheLettersTwoPixelsWiderAndTaller) {
  auto c = caption("月亮");
  c.set_CaptionShadowed(false);
  c.set_CaptionOutlined(false);
  const Rect plain = draw(c).ink(0);
  c.set_CaptionOutlined(true);
  const Rect outlined = draw(c).ink(0);
  ASSERT_GT(plain.w, 20);
  EXPECT_EQ(outlined.w, plain.w + 2);
  EXPECT_EQ(outlined.h, plain.h + 2);
  EXPECT_EQ(c.Width(), c.TextWidth("月亮") + 0) << "auto-size: text plus the 30-twip outline allowance";
}

TEST_F(CaptionRender, SeeThroughLettersLeaveOnlyOutlineAndShadow) {
  auto c = caption("月亮");
  c.set_Transparent(true);
  c.set_CaptionTransparent(true);
  const Pixels p = draw(c, kWhiteBgr);
  EXPECT_EQ(p.count([](std::uint32_t x) { return Pixels::r(x) > 200 && Pixels::g(x) < 80; }), 0) << "no red";
  EXPECT_EQ(p.count([](std::uint32_t x) { return x == 0xF0F0F0; }), 0) << "no background colour";
  EXPECT_GT(p.count([](std::uint32_t x) { return Pixels::r(x) > 200 && Pixels::g(x) > 200 && Pixels::b(x) < 80; }), 50)
      << "yellow outline";
  EXPECT_GT(p.count([](std::uint32_t x) { return x == 0x808080; }), 20) << "grey shadow";
  // Inside the letters the picture behind shows: white pixels enclosed by outline exist.
  const Rect ink = p.ink(0xFFFFFF);
  int white_inside = 0;
  for (int y = ink.y + 2; y < ink.y + ink.h - 2; ++y)
    for (int x = ink.x + 2; x < ink.x + ink.w - 2; ++x) white_inside += p.at(x, y) == 0xFFFFFF;
  EXPECT_GT(white_inside, 50);
}

TEST_F(CaptionRender, AGradientKeepsASharedChannelConstant) {
  osd::Caption c("g", "");
  c.set_Width(200 * 15);
  c.set_Height(40 * 15);
  c.set_Transparent(false);
  c.move(150, 150);
  c.set_Gradient(1, 0x4000FF, 0x40FF00);  // red falls, green rises, blue stays 0x40
  const Pixels p = draw(c);
  int last_red = 256;
  for (int x = 10; x < 210; x += 10) {
    const std::uint32_t px = p.at(x, 30);
    EXPECT_EQ(Pixels::b(px), 0x40) << x;
    EXPECT_LE(Pixels::r(px), last_red);
    last_red = Pixels::r(px);
  }
  EXPECT_GT(Pixels::r(p.at(10, 30)), 240);
  EXPECT_LT(Pixels::r(p.at(205, 30)), 20);
}

TEST_F(CaptionRender, FrameStyleSevenDrawsItsFourLines) {
  osd::Caption c("k", "");
  c.set_Width(100 * 15);
  c.set_Height(60 * 15);
  c.set_Transparent(false);
  c.move(150, 150);
  c.set_BackColor(0x00C000);
  c.set_Borders(7);
  const Pixels p = draw(c);
  const std::uint32_t rings[] = {0x696969, 0xA0A0A0, 0xE3E3E3, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p.at(10 + i, 40), rings[i]) << "left, ring " << i;
    EXPECT_EQ(p.at(60, 10 + i), rings[i]) << "top, ring " << i;
    EXPECT_EQ(p.at(109 - i, 40), rings[i]) << "right, ring " << i;
    EXPECT_EQ(p.at(60, 69 - i), rings[i]) << "bottom, ring " << i;
  }
  EXPECT_EQ(p.at(60, 40), 0x00C000u) << "opaque face inside";
}

TEST_F(CaptionRender, VerticalAndReversedTypes) {
  auto c = caption("一二三");
  c.set_DisplayType(2);
  const Rect vertical = draw(c).ink(0);
  EXPECT_GT(vertical.h, 2 * vertical.w) << "one character per line";
  auto forward = caption("AB");
  forward.set_Caption("BA");
  auto reversed = caption("AB");
  reversed.set_DisplayType(1);
  EXPECT_EQ(draw(reversed).rgb, draw(forward).rgb);
}

TEST_F(CaptionRender, RightAndCentredAlignment) {
  auto c = caption("AB");
  c.set_AutoSize(false);
  c.set_Width(300 * 15);
  c.set_Height(60 * 15);
  c.set_CaptionAligmend(2);
  const Rect right = draw(c).ink(0);
  EXPECT_NEAR(right.x + right.w, 10 + 300, 4) << "ink ends at the right edge (shadow included)";
  c.set_CaptionAligmend(1);
  const Rect centre = draw(c).ink(0);
  EXPECT_NEAR(centre.x + centre.w / 2.0, 10 + 150, 4);
}

// A caption far wider than the screen (a title of a million characters): only the part on the
// screen is rasterised, and it shows exactly what the start of the text shows.
TEST_F(CaptionRender, ALongCaptionRasterisesOnlyWhatIsOnTheScreen) {
  const auto repeat = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "月亮";
    return s;
  };
  // Each drawing under its own name, so no texture cached for another one is reused.
  const auto draw_as = [&](const std::string& name, CaptionDraw d) {
    d.name = name;
    return render_offscreen(screen, frame_of(kBlack, {d}));
  };
  auto c = caption(repeat(500'000));  // 1,000,000 characters at (10, 10) px
  const Pixels whole = draw_as("long", c.draw());
  const SDL_Point size = screen.caption_texture_size("long");
  EXPECT_GT(size.x, 0);
  EXPECT_LE(size.x, 320 - 10) << "no wider than the screen right of the caption";
  EXPECT_LE(size.y, 200 - 10);
  const auto head = caption(repeat(20));  // 40 characters, already wider than the screen
  ASSERT_GT(head.Width() / 15, 320);
  EXPECT_EQ(draw_as("head", head.draw()).rgb, whole.rgb);

  // Moved two characters off the left edge: the third character onwards is where it belongs.
  const int two_chars = c.TextWidth("月亮月亮") - c.TextWidth("月亮");  // their advance
  c.move(150 - two_chars, 150);
  const Pixels moved = draw_as("moved", c.draw());
  const Pixels rest = draw_as("rest", caption(repeat(19)).draw());
  int differing = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 16; x < 320; ++x) differing += moved.at(x, y) != rest.at(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_LE(screen.caption_texture_size("moved").x, 320);

  // The renderer bounds its own work too, whatever text a caption hands it.
  CaptionDraw raw = head.draw();
  raw.text = repeat(10'000);
  raw.width = 20'000 * 32 * 15;
  EXPECT_EQ(draw_as("raw", raw).rgb, whole.rgb);
  EXPECT_LE(screen.caption_texture_size("raw").x, 320 - 10);
}

}  // namespace
}  // namespace vocari
