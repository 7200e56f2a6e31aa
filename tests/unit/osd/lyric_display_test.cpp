// The lyric screen of a song file: which rows show at a position, which one wipes and how far,
// where they sit in the video area, and the redraw signature.
#include <gtest/gtest.h>

#include "fakes/temp_folder.h"
#include "osd/lyric_display.h"
#include "playback/lyrics/lyric_timeline.h"

namespace vocari::osd {
namespace {

// What the song picture does for the song the graph plays: a lyric file's timeline goes to the
// display; any other file closes it.
bool follow(LyricDisplay& d, const std::filesystem::path& song, const std::string& title, const std::string& singer) {
  d.set_names(title, singer);
  if (d.showing(song)) return true;
  auto timeline = lyrics::ReadLyricTimeline(song);
  if (!timeline) {
    d.close();
    return false;
  }
  d.open(song, std::move(timeline));
  return true;
}

// Two lines back to back, then a gap, then a third; no title, so the catalogue's stands in.
const char* kLrc =
    "[00:10.00]你問我愛你有多深\n"
    "[00:14.00]我愛你有幾分\n"
    "[00:18.00]\n"
    "[00:40.00]月亮代表我的心\n"
    "[00:44.00]\n";

class LyricDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(follow(display, dir.write("song.lrc", kLrc), "月亮代表我的心", "鄧麗君")); }
  fakes::TempFolder dir;
  LyricDisplay display;
  Rect area{0, 0, 800, 600};
};

TEST_F(LyricDisplayTest, RowsAndWipeAtPositions) {
  const struct {
    double position;
    const char* phase;
    const char* upper;
    const char* lower;
    int current;
    double wipe;
  } cases[] = {
      {0, "title", "月亮代表我的心", "鄧麗君", -1, 0},  // the catalogue's title and singer
      {6.5, "waiting", "你問我愛你有多深", "我愛你有幾分", -1, 0},
      {10, "singing", "你問我愛你有多深", "我愛你有幾分", 0, 0},
      {12, "singing", "你問我愛你有多深", "我愛你有幾分", 0, 0.5},
      {13.5, "singing", "你問我愛你有多深", "我愛你有幾分", 0, 0.875},
      {16, "singing", "月亮代表我的心", "我愛你有幾分", 1, 0.5},  // line 2 already waits on the upper row
      {37, "waiting", "月亮代表我的心", "", -1, 0},
      {42, "singing", "月亮代表我的心", "", 2, 0.5},
      {60, "ended", "", "", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const LyricShown s = display.shown_at(c.position);
    EXPECT_EQ(s.phase, c.phase);
    EXPECT_EQ(s.upper, c.upper);
    EXPECT_EQ(s.lower, c.lower);
    EXPECT_EQ(s.current_line, c.current);
    EXPECT_NEAR(s.wipe, c.wipe, 1e-9);
  }
}

TEST_F(LyricDisplayTest, OnlyTheSungRowWipesInTheSungColours) {
  const auto rows = display.captions(12, area);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "你問我愛你有多深");
  EXPECT_NEAR(rows[0].wipe, 0.5, 0.01) << "equal-width characters: half the characters, half the width";
  EXPECT_EQ(rows[0].wipe_in_color, kSungInColor);
  EXPECT_EQ(rows[0].in_color, kLyricInColor);
  EXPECT_EQ(rows[0].font_name, kLyricFont);
  EXPECT_TRUE(rows[0].outlined);
  EXPECT_LT(rows[1].wipe, 0) << "the waiting row does not wipe";
  // Upper row on the left, lower row ending on the right, both inside the area.
  EXPECT_LT(rows[0].left, rows[1].left);
  EXPECT_LT(rows[0].top, rows[1].top);
  EXPECT_LE(rows[1].left + rows[1].width, area.w * kTwipsPerPixel);
  EXPECT_GE(rows[0].top, area.h * kTwipsPerPixel / 2) << "the lower half of the picture";
}

TEST_F(LyricDisplayTest, TitleCardIsCentredAndALongLineShrinksToFit) {
  const auto title = display.captions(0, area);
  ASSERT_EQ(title.size(), 2u);
  const int centre = area.w * kTwipsPerPixel / 2;
  EXPECT_NEAR(title[0].left + title[0].width / 2, centre, 30);
  EXPECT_NEAR(title[1].left + title[1].width / 2, centre, 30);

  fakes::TempFolder other;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "長";
  ASSERT_TRUE(follow(display, other.write("long.lrc", "[00:01.00]" + text + "\n[00:09.00]\n"), "", ""));
  const auto rows = display.captions(5, area);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows[0].width, area.w * kTwipsPerPixel);
  EXPECT_LT(rows[0].font_size, kLyricPoints);
}

TEST_F(LyricDisplayTest, SignatureMovesWithTheWipeAndStandsStillBetweenLines) {
  EXPECT_NE(display.signature(12.0), display.signature(12.1));
  EXPECT_EQ(display.signature(1.0), display.signature(2.0)) << "title card: nothing moves";
  EXPECT_TRUE(display.animating(12));
  EXPECT_FALSE(display.animating(2));
  EXPECT_FALSE(display.animating(30)) << "a gap";
}

TEST(LyricDisplay, OtherSongsCloseItAndBrokenFilesStillShowTheTitle) {
  fakes::TempFolder dir;
  LyricDisplay d;
  EXPECT_FALSE(follow(d, dir.write("clip.mpg", "x"), "t", "s"));
  EXPECT_FALSE(d.active());
  ASSERT_TRUE(follow(d, dir.write("bad.kar", std::string("\0\xFF garbage", 10)), "歌名", "歌手"));
  const LyricShown s = d.shown_at(3);
  EXPECT_EQ(s.upper, "歌名");
  EXPECT_EQ(s.lower, "歌手");
  EXPECT_FALSE(follow(d, dir.path() / "missing.mp4", "", ""));
  EXPECT_FALSE(d.active());
}

}  // namespace
}  // namespace vocari::osd
