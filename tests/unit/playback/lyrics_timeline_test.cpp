// The lyric screen at a song position: title card, lead-in, two alternating rows, the wipe in
// characters, pauses and the end, as a pure function of the position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "playback/lyrics/lrc_parser.h"
#include "playback/lyrics/lyric_timeline.h"

namespace vocari::lyrics {
namespace {

LyricLine line_of(double start, double end, std::vector<Syllable> syllables) {
  LyricLine line;
  line.start = start;
  line.end = end;
  for (const auto& s : syllables) line.text += s.text;
  line.syllables = std::move(syllables);
  return line;
}

// Three lines: two back to back, a pause, a third whose syllables leave a gap between them.
LyricDocument three_lines() {
  LyricDocument doc;
  doc.title = "T";
  doc.artist = "A";
  doc.lines.push_back(line_of(10, 12, {{"ab", 10, 11}, {"cd", 11, 12}}));
  LyricLine plain;
  plain.start = 12;
  plain.end = 14;
  plain.text = "你好";
  SpreadCharactersLinearly(plain);
  doc.lines.push_back(plain);
  doc.lines.push_back(line_of(30, 33, {{"x", 30, 31}, {"yz", 32, 33}}));
  return doc;
}

TEST(LyricTimeline, ScreenAtPositions) {
  const LyricTimeline timeline(three_lines());
  const struct {
    double position;
    LyricPhase phase;
    int current;
    double wipe;
    int upper, lower;  // line on each row, -1 empty
    int next;
    double to_next;
  } cases[] = {
      {-5, LyricPhase::TitleCard, -1, 0, -1, -1, 0, 15},
      {0, LyricPhase::TitleCard, -1, 0, -1, -1, 0, 10},
      {5.9, LyricPhase::TitleCard, -1, 0, -1, -1, 0, 4.1},
      {6.0, LyricPhase::Waiting, -1, 0, 0, 1, 0, 4},  // lead-in: the first two lines appear
      {10.0, LyricPhase::Singing, 0, 0, 0, 1, 1, 2},
      {10.5, LyricPhase::Singing, 0, 0.25, 0, 1, 1, 1.5},
      {11.0, LyricPhase::Singing, 0, 0.5, 0, 1, 1, 1},
      {11.5, LyricPhase::Singing, 0, 0.75, 0, 1, 1, 0.5},
      {12.0, LyricPhase::Singing, 1, 0, 2, 1, 2, 18},  // line 2 takes the upper row at once
      {13.0, LyricPhase::Singing, 1, 0.5, 2, 1, 2, 17},
      {13.5, LyricPhase::Singing, 1, 0.75, 2, 1, 2, 16.5},
      {14.0, LyricPhase::Waiting, -1, 0, -1, -1, 2, 16},  // a long pause clears the rows
      {26.5, LyricPhase::Waiting, -1, 0, 2, -1, 2, 3.5},
      {30.5, LyricPhase::Singing, 2, 1.0 / 6, 2, -1, -1, 0},
      {31.5, LyricPhase::Singing, 2, 1.0 / 3, 2, -1, -1, 0},  // between syllables: the first done
      {32.5, LyricPhase::Singing, 2, 2.0 / 3, 2, -1, -1, 0},
      {33.0, LyricPhase::Ended, -1, 0, -1, -1, -1, 0},
      {1e9, LyricPhase::Ended, -1, 0, -1, -1, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    const LyricView v = timeline.At(c.position);
    EXPECT_EQ(v.phase, c.phase);
    EXPECT_EQ(v.title, "T");
    EXPECT_EQ(v.artist, "A");
    EXPECT_EQ(v.current_line, c.current);
    EXPECT_NEAR(v.wipe, c.wipe, 1e-12);
    EXPECT_EQ(v.rows[0].line, c.upper);
    EXPECT_EQ(v.rows[1].line, c.lower);
    EXPECT_EQ(v.next_line, c.next);
    EXPECT_NEAR(v.seconds_to_next, c.to_next, 1e-12);
    for (const LyricRow& row : v.rows) {
      if (row.line < 0) {
        EXPECT_TRUE(row.text.empty());
        continue;
      }
      EXPECT_EQ(row.text, timeline.document().lines[static_cast<std::size_t>(row.line)].text);
      EXPECT_NEAR(row.wipe, row.line == c.current ? c.wipe : 0.0, 1e-12);
    }
    if (c.current >= 0) {
      EXPECT_EQ(v.current_text, timeline.document().lines[static_cast<std::size_t>(c.current)].text);
    }
    if (c.next >= 0) {
      EXPECT_EQ(v.next_text, timeline.document().lines[static_cast<std::size_t>(c.next)].text);
    }
  }
  // A position the media graph could not give (NaN) reads as the song's start.
  EXPECT_EQ(timeline.At(std::numeric_limits<double>::quiet_NaN()).phase, LyricPhase::TitleCard);
}

TEST(LyricTimeline, WipeCountsCharactersNotBytes) {
  LyricDocument doc;
  doc.lines.push_back(line_of(0, 2, {{"你好", 0, 1}, {"a", 1, 2}}));
  const LyricTimeline timeline(std::move(doc));
  const std::pair<double, double> cases[] = {{0.5, 1.0 / 3}, {1.0, 2.0 / 3}, {1.5, 5.0 / 6}, {2.5, 0}};
  for (const auto& [position, wipe] : cases) EXPECT_NEAR(timeline.At(position).wipe, wipe, 1e-12) << position;
  EXPECT_DOUBLE_EQ(timeline.WipeOf(0, 2.5), 1.0);
  EXPECT_DOUBLE_EQ(timeline.WipeOf(0, -1), 0.0);
}

TEST(LyricTimeline, HandBuiltDocumentsAreTakenAsTheyCome) {
  LyricDocument doc;
  LyricLine no_syllables;
  no_syllables.text = "late";
  no_syllables.start = 20;
  no_syllables.end = 24;
  doc.lines.push_back(no_syllables);                      // no syllables: wiped evenly
  doc.lines.push_back(line_of(0, 2, {{"early", 0, 2}}));  // out of order: sorted
  const LyricTimeline timeline(std::move(doc));
  EXPECT_EQ(timeline.At(1).current_text, "early");
  EXPECT_NEAR(timeline.At(21).wipe, 0.25, 1e-12);
  EXPECT_EQ(timeline.At(21).rows[1].text, "late");

  const LyricTimeline empty{LyricDocument{}};
  const LyricView none = empty.At(5);
  EXPECT_EQ(none.phase, LyricPhase::NoLyrics);
  EXPECT_EQ(none.rows[0].line, -1);
}

TEST(LyricTimeline, EnhancedLrcWipesWithItsWords) {
  const LyricTimeline timeline(
      ParseLrc("[00:01.00]<00:01.00>Some <00:01.50>lyrics <00:02.00>here\n[00:03.00]Plain line\n"));
  // "Some " 5 characters, "lyrics " 7, "here" 4: 16 in all; "Plain line" 10 over 3 s to 11 s.
  const std::pair<double, double> cases[] = {
      {1.25, 2.5 / 16}, {1.75, 8.5 / 16}, {2.5, 14.0 / 16}, {2.999, (12 + 4 * 0.999) / 16}, {3.5, 0.5 / 8}, {7.0, 0.5}};
  for (const auto& [position, wipe] : cases) EXPECT_NEAR(timeline.At(position).wipe, wipe, 1e-9) << position;
}

// Whatever order the positions come in (seeks back and forth), each gives the same screen as in
// a straight run, and within one line the wipe only grows.
TEST(LyricTimeline, SeeksGiveTheSameScreenAsPlaying) {
  const LyricTimeline timeline(three_lines());
  std::vector<double> positions;
  for (int i = 0; i <= 4000; ++i) positions.push_back(i * 0.01);
  std::vector<LyricView> straight;
  int line = -1;
  double last_wipe = 0;
  for (const double p : positions) {
    straight.push_back(timeline.At(p));
    const LyricView& v = straight.back();
    EXPECT_GE(v.wipe, 0.0);
    EXPECT_LE(v.wipe, 1.0);
    if (v.current_line >= 0) {
      EXPECT_EQ(v.rows[static_cast<std::size_t>(v.current_line) % 2].line, v.current_line) << p;
      if (v.current_line == line) {
        EXPECT_GE(v.wipe, last_wipe) << p;
      }
      line = v.current_line;
      last_wipe = v.wipe;
    }
  }
  std::vector<std::size_t> order(positions.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  for (const std::size_t i : order) {
    const LyricView v = timeline.At(positions[i]);
    EXPECT_EQ(v.phase, straight[i].phase);
    EXPECT_EQ(v.current_line, straight[i].current_line);
    EXPECT_EQ(v.wipe, straight[i].wipe);
    EXPECT_EQ(v.rows[0].line, straight[i].rows[0].line);
    EXPECT_EQ(v.rows[1].line, straight[i].rows[1].line);
  }
}

}  // namespace
}  // namespace vocari::lyrics
