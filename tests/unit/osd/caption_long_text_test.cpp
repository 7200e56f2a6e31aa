// A caption with a runaway text (a catalogue title of a million characters) lays out and hands
// the renderer only what can show, and the status-line marquee still scrolls the whole text.
#include <gtest/gtest.h>

#include "fakes/form_fixture.h"
#include "osd/caption.h"
#include "osd/paint/caption_paint.h"
#include "util/text_encoding.h"

namespace vocari::osd {
namespace {

constexpr std::size_t kMillion = 1'000'000;

// Character i of the long texts: 20,000 different CJK characters in turn, so a piece of the
// text tells where in it it comes from.
std::string char_at(std::size_t i) {
  const auto code = static_cast<unsigned>(0x4E00 + i % 20000);
  std::string s(3, '\0');
  s[0] = static_cast<char>(0xE0 | (code >> 12));
  s[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  s[2] = static_cast<char>(0x80 | (code & 0x3F));
  return s;
}

// Characters [from, from + n) of the endless sequence, wrapping at `length`.
std::string chars(std::size_t from, std::size_t n, std::size_t length = kMillion) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += char_at((from + i) % length);
  return s;
}

TEST(CaptionLongText, OnlyThePartThatCanShowIsLaidOutAndDrawn) {
  const std::string title = chars(0, kMillion);
  const std::size_t extra = kMillion - kMaxShownChars;
  struct Case {
    int display_type, alignment;
    std::size_t first;  // index of the first character kept
  } cases[] = {
      {0, 0, 0},          // left: the start shows
      {0, 2, extra},      // right-aligned: the end
      {0, 1, extra / 2},  // centred: the middle
      {1, 0, extra},      // reversed: drawn from the last character
      {1, 2, 0},          // reversed and right-aligned: the first characters end the line
      {2, 0, 0},          // vertical: from the top
      {3, 2, extra},      // vertical reversed
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << k.display_type << " alignment " << k.alignment);
    Caption c("LblTitle", "");
    c.set_Font("標楷體", 27.75, true);
    c.set_AutoSize(true);
    c.set_DisplayType(k.display_type);
    c.set_CaptionAligmend(k.alignment);
    c.set_Caption(title);
    EXPECT_EQ(c.text().size(), title.size()) << "the caption keeps its whole text";
    EXPECT_EQ(c.draw().text, chars(k.first, kMaxShownChars));
    // Auto-size measured the shown part: a 1024-character line, not a million.
    const int em = static_cast<int>(27.75 * 96 / 72) * kTwipsPerPixel;
    if (k.display_type < 2) {
      EXPECT_LE(c.Width(), static_cast<int>(kMaxShownChars + 2) * em);
    } else {
      EXPECT_LE(c.Height(), static_cast<int>(kMaxShownChars + 2) * 2 * em);
    }
    std::size_t printed = 0;
    for (const PaintOp& op : plan_caption(c.draw(), nullptr).ops)
      if (op.kind == PaintOp::Kind::Text) printed += text::count_chars(op.text);
    EXPECT_LE(printed, 10 * kMaxShownChars) << "shadow, eight outline copies and letters of the shown part";
  }
  // Changing the alignment or type picks the part again; a short text is never cut.
  Caption c("c", title);
  c.set_CaptionAligmend(2);
  EXPECT_EQ(c.draw().text, chars(extra, kMaxShownChars));
  c.set_Caption("月亮");
  EXPECT_EQ(c.draw().text, "月亮");
  EXPECT_EQ(c.save_properties().at("Caption"), "月亮");
}

TEST(CaptionLongText, TheMarqueeScrollsTheWholeTextAndShowsItsHead) {
  fakes::FormFixture fx;
  Form1& form = *fx.form;
  form.Form_Load();
  fx.loop.WaitSeconds(1);
  form.Timer3.set_Enabled(false);
  const std::string title = chars(0, kMillion);
  form.ShowMessage(title);
  form.TmrLabelSong.set_Enabled(true);
  fx.loop.WaitSeconds(0.1 + 0.3 * 4);  // five ticks (300 ms apart): ten characters further on
  EXPECT_EQ(form.LblTitle.text().size(), title.size());
  EXPECT_EQ(text::take_chars(form.LblTitle.text(), 3), chars(10, 3));
  const DrawList frame = form.compose_frame();
  bool found = false;
  for (const CaptionDraw& c : frame.captions) {
    if (c.name != "LblTitle") continue;
    found = true;
    EXPECT_EQ(c.text, chars(10, kMaxShownChars)) << "the frame holds the head of the scrolled text";
    EXPECT_LE(c.width, static_cast<int>(kMaxShownChars + 2) * 37 * kTwipsPerPixel);
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vocari::osd
