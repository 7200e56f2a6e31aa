/*
 * Checks the caption control's auto-size arithmetic, the paint plan that plan_caption builds from
 * Caption::draw(), the frame and gradient helpers, and saving and loading of properties. Sizes are
 * in twips, and offsets come in steps of 15: the outline ring sits 15 away in each direction, so
 * outlining adds 30 to both dimensions. The shadow sits 45 right and down of the ring's corner.
 * Most checks go through the texts filter, so an op count there is a count of letter layers: at
 * most one shadow, eight outline copies and the letters.
 */
#include "osd/paint/caption_paint.h"

#include <gtest/gtest.h>

#include <set>

#include "osd/caption.h"

namespace vocari::osd {
namespace {

// Keeps only the Text ops of a plan in their drawing order and drops fills and frame lines.
std::vector<PaintOp> texts(const CaptionPaint& p) {
  std::vector<PaintOp> out;
  for (const auto& op : p.ops)
    if (op.kind == PaintOp::Kind::Text) out.push_back(op);
  return out;
}

TEST(CaptionAutoSize, OutlineAddsThirtyTwipsBothWaysAndFramesTheirWidth) {
  Caption c("c", "月亮");
  c.set_Font("標楷體", 24, true);
  c.set_CaptionOutlined(false);
  c.set_AutoSize(true);
  const int w = c.Width(), h = c.Height();
  EXPECT_EQ(c.TextWidth("月亮"), w);
  c.set_CaptionOutlined(true);
  EXPECT_EQ(c.Width(), w + 30);
  EXPECT_EQ(c.Height(), h + 30);
  // TextWidth reports the outlined size as well, so it includes the 30 once the outline is on.
  EXPECT_EQ(c.TextWidth("月亮"), w + 30);
  c.set_Borders(7);
  // Style 7 is four 15-twip rings (16 lines in the frame test), 60 a side, so 120 across.
  EXPECT_EQ(c.Width(), w + 30 + 120);
  c.set_Borders(5);
  // Style 5 adds 15 a side, so the height grows by 30.
  EXPECT_EQ(c.Height(), h + 30 + 30);
}

TEST(CaptionAutoSize, VerticalTextStacksCharactersAndCountsCharactersNotBytes) {
  Caption c("c", "請點歌");
  c.set_Font("標楷體", 12, false);
  c.set_AutoSize(true);
  // Taking off the 30 of the default outline leaves one bare character, because TextWidth includes
  // the outline.
  const int one_w = c.TextWidth("請") - 30, one_h = c.TextHeight("請") - 30;
  // The three characters count as three, not as their nine UTF-8 bytes.
  EXPECT_EQ(c.Width(), 3 * one_w + 30);
  c.set_DisplayType(2);
  EXPECT_TRUE(c.DisplayVertikal());
  EXPECT_EQ(c.Width(), one_w + 60);
  EXPECT_EQ(c.Height(), 3 * one_h + 30);
  c.set_DisplayType(3);
  // Turning vertical off in type 3 leaves type 1, which is reversed but horizontal.
  c.set_DisplayVertikal(false);
  EXPECT_EQ(c.DisplayType(), 1);
}

TEST(CaptionPlan, LayersInOrderShadowOutlineLetters) {
  Caption c("c", "AB");
  c.set_Font("x", 12, false);
  c.set_CaptionINColor(255);
  c.set_CaptionOUTColor(65535);
  c.set_AutoSize(true);
  const auto ops = texts(plan_caption(c.draw(), nullptr));
  ASSERT_EQ(ops.size(), 10u);
  EXPECT_EQ(ops[0].color, kShadowGrey);
  // bx and by are the letters' position, and bx - 15, by - 15 is the corner of the outline ring.
  const int bx = ops[9].x, by = ops[9].y;
  // The shadow sits 45 right and down of the ring's corner: with bx = 15, the shadow is at x = 45.
  EXPECT_EQ(ops[0].x, bx - 15 + 45);
  EXPECT_EQ(ops[0].y, by - 15 + 45);
  std::set<std::pair<int, int>> ring;
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(ops[i].color, 65535u);
    ring.insert({ops[i].x - bx, ops[i].y - by});
  }
  // The eight outline copies are the neighbours at ±15 in each direction; the centre, where the
  // letters go, is not among them.
  EXPECT_EQ(ring, (std::set<std::pair<int, int>>{
                      {-15, -15}, {0, -15}, {15, -15}, {-15, 0}, {15, 0}, {-15, 15}, {0, 15}, {15, 15}}));
  EXPECT_EQ(ops[9].color, 255u);
  EXPECT_EQ(bx, 15) << "left aligned: the margin plus the outline step";
}

TEST(CaptionPlan, DisabledAndSeeThroughLettersUseTheirColours) {
  struct Case {
    bool enabled, caption_transparent, transparent;
    std::uint32_t letters;
    bool erase;
    std::size_t count;
  } cases[] = {
      {false, false, true, kDisabledGrey, false, 9},  // no shadow when disabled
      {true, true, true, kColorButtonFace, true, 10},
      {true, true, false, kColorButtonFace, false, 10},
  };
  for (const Case& k : cases) {
    Caption c("c", "AB");
    c.set_Enabled(k.enabled);
    c.set_CaptionTransparent(k.caption_transparent);
    c.set_Transparent(k.transparent);
    c.set_AutoSize(true);
    // Erase is set only when both transparency flags are on; CaptionTransparent alone only changes
    // the letter colour.
    const auto ops = texts(plan_caption(c.draw(), nullptr));
    ASSERT_EQ(ops.size(), k.count);
    EXPECT_EQ(ops.back().color, k.letters);
    EXPECT_EQ(ops.back().erase, k.erase);
    if (!k.enabled) {
      EXPECT_EQ(ops[0].color, kShadowGrey) << "the outline turns grey";
    }
  }
}

TEST(CaptionPlan, AlignmentPlacesTheTextBlock) {
  Caption c("c", "AB");
  c.set_Font("x", 12, false);
  const int tw = c.TextWidth("AB"), th = c.TextHeight("AB");
  c.set_Width(3000);
  c.set_Height(900);
  // Cases 1 and 2 work in double and truncate, while case 0 halves in integers. For an odd th =
  // 201, case 0 gives 450 - 100 = 350 and case 2's centring gives 449 before its -30.
  struct Case {
    int align;
    int x, y;  // outline box corner (letters at +15)
  } cases[] = {
      {0, 0, 900 / 2 - th / 2},
      {1, static_cast<int>((3000 - 45) / 2.0 - tw / 2.0), static_cast<int>((900 - 30) / 2.0 - th / 2.0)},
      {2, 3000 - tw - 45, static_cast<int>(900 / 2.0 - th / 2.0) - 30},
      {7, 0, 0},
  };
  for (const Case& k : cases) {
    c.set_CaptionAligmend(k.align);
    const auto ops = texts(plan_caption(c.draw(), nullptr));
    EXPECT_EQ(ops.back().x, k.x + 15) << "alignment " << k.align;
    EXPECT_EQ(ops.back().y, k.y + 15) << "alignment " << k.align;
  }
}

TEST(CaptionPlan, ReversedAndVerticalTypesOrderTheCharacters) {
  Caption c("c", "一二三");
  c.set_CaptionShadowed(false);
  c.set_CaptionOutlined(false);
  c.set_AutoSize(true);
  c.set_DisplayType(1);
  // With no shadow and no outline only the letters remain, and type 1 draws them as one reversed
  // string.
  EXPECT_EQ(texts(plan_caption(c.draw(), nullptr)).back().text, "三二一");
  for (int type : {2, 3}) {
    c.set_DisplayType(type);
    // The vertical types draw one op per character, stacked downward at one x. Type 3 starts from
    // the last character.
    const auto ops = texts(plan_caption(c.draw(), nullptr));
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].text, type == 2 ? "一" : "三");
    EXPECT_EQ(ops[2].text, type == 2 ? "三" : "一");
    EXPECT_LT(ops[0].y, ops[1].y);
    EXPECT_EQ(ops[0].x, ops[1].x) << "each centred";
  }
}

TEST(CaptionPlan, GradientRunsPerChannelAndKeepsASharedChannel) {
  // Red and green change, blue shared (0x80).
  const std::uint32_t from = 0x8000FF, to = 0x80FF00;
  EXPECT_EQ(gradient_color(from, to, 0, 100), from);
  // Halfway from 0xFF to 0x00, the low byte is 255 - 127.5, about 128. The middle byte goes from
  // 0x00 to about 127. The shared high byte stays 0x80.
  const std::uint32_t mid = gradient_color(from, to, 50, 100);
  EXPECT_EQ(mid >> 16, 0x80u);
  EXPECT_NEAR(static_cast<int>(mid & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFF), 127, 1);

  Caption c("c", "");
  c.set_Width(600);
  c.set_Height(300);
  c.set_Borders(5);
  c.set_Gradient(2, from, to);
  const auto paint = plan_caption(c.draw(), nullptr);
  std::vector<PaintOp> lines;
  for (const auto& op : paint.ops)
    if (op.kind == PaintOp::Kind::Fill && op.w == 600 - 30) lines.push_back(op);
  // Style 5 takes 15 from each side: the inner height is 300 - 30 = 270, giving 270 / 15 = 18
  // lines, each 600 - 30 = 570 wide.
  ASSERT_EQ(lines.size(), 18u) << "one line per pixel row of the inner area";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].y, lines[i - 1].y + 15);
    EXPECT_EQ(lines[i].color >> 16, 0x80u);
    EXPECT_LE(lines[i].color & 0xFF, lines[i - 1].color & 0xFF);
  }
  // With the colours swapped, the first inner line takes `to` instead of `from`.
  c.set_CaptionGradientchangeColor(true);
  for (const auto& op : plan_caption(c.draw(), nullptr).ops)
    if (op.kind == PaintOp::Kind::Fill && op.w == 570) {
      EXPECT_EQ(op.color, to) << "swapped: starts from the second colour";
      break;
    }
}

TEST(CaptionPlan, FrameStylesDrawTheirRingsWithSystemColours) {
  for (int style = 0; style < 8; ++style) {
    // Every style draws four lines, one per side, for each 15-twip ring of its frame width.
    const auto lines = frame_lines(style, 1500, 900);
    EXPECT_EQ(static_cast<int>(lines.size()), frame_width(style) / 15 * 4) << style;
  }
  const auto seven = frame_lines(7, 1500, 900);
  const std::uint32_t expect[] = {kColor3DDarkShadow, kColorButtonShadow, kColor3DLight, kColor3DHighlight};
  for (int ring = 0; ring < 4; ++ring)
    for (int side = 0; side < 4; ++side) EXPECT_EQ(seven[ring * 4 + side].color, expect[ring]);
  const auto sunken = frame_lines(1, 1500, 900);
  EXPECT_EQ(sunken[0].color, kColorButtonShadow);  // top, outer
  EXPECT_EQ(sunken[2].color, kColor3DHighlight);   // bottom, outer
  EXPECT_EQ(sunken[2].y, 900 - 15);
  EXPECT_EQ(sunken[7].x, 1500 - 30);  // right, inner
  EXPECT_EQ(resolve_color(0x8000000F), kColorButtonFace);
  EXPECT_EQ(resolve_color(255), 255u);
}

TEST(CaptionStore, SavesOnlyWhatDiffersAndLoadsDefaultsForTheRest) {
  Caption c("LblWordCar(0)", "x");
  c.set_Borders(7);
  c.set_Transparent(false);
  c.set_DisplayType(3);
  // Only properties that differ from the defaults are keyed. Borders and Transparent appear, but
  // CaptionOutlined, left at its default, does not.
  const auto saved = c.save_properties();
  EXPECT_EQ(saved.at("Borders"), "7");
  EXPECT_EQ(saved.at("Transparent"), "0");
  EXPECT_EQ(saved.count("CaptionOutlined"), 0u);
  Caption back("b", "y");
  back.load_properties(saved);
  // Loading the saved map and saving again gives the same map, whatever the second caption started
  // with.
  EXPECT_EQ(back.save_properties(), saved);
  Caption bare("b", "y");
  // An empty map leaves every property at its default, and the missing Caption makes the text "0".
  bare.load_properties({});
  EXPECT_EQ(bare.text(), "0") << "stored without a caption shows 0";
  EXPECT_TRUE(bare.Transparent());
}

}  // namespace
}  // namespace vocari::osd
