// LRC files: stamp forms, repeats, offset, tags, word stamps, line ends, encodings, and input
// that must neither crash nor grow without bound.
#include <gtest/gtest.h>

#include <random>

#include "playback/lyrics/lrc_parser.h"
#include "unit/playback/lyrics_test_support.h"

namespace vocari::lyrics {
namespace {

using testing::Encoded;
using testing::ExpectSane;

// One expected line: start and end in seconds and its UTF-8 text.
struct ExpectedLine {
  double start;
  double end;
  std::string text;
};

struct LrcCase {
  const char* name;
  std::string lrc;
  std::vector<ExpectedLine> lines;
  double song_length = 0;
};

TEST(LrcParser, LineForms) {
  // Reading the cases: without a length the last line lasts 8 s, so World at 3 s ends at 11 s; an
  // offset in ms moves every line, those before the tag too, positive earlier and negative later,
  // so +500 turns 2 s into 1.5 s and 1000 takes 0.5 s to 0; lines at one time join with a space;
  // an empty stamped line ends the one before and adds none; a song length ends only a last line
  // starting before it.
  const LrcCase cases[] = {
      {"two-digit fraction", "[00:01.50]Hello\n[00:03.00]World\n", {{1.5, 3.0, "Hello"}, {3.0, 11.0, "World"}}},
      {"three-digit fraction", "[00:01.500]a\n[01:02.345]b", {{1.5, 62.345, "a"}, {62.345, 70.345, "b"}}},
      {"no fraction, one-digit minute", "[0:07]x\n[00:09]y", {{7, 9, "x"}, {9, 17, "y"}}},
      {"colon before the fraction", "[00:01:50]x\n[00:02]y", {{1.5, 2, "x"}, {2, 10, "y"}}},
      {"several stamps repeat the line",
       "[00:10.00][00:01.00]Chorus\n[00:05.00]Verse\n",
       {{1, 5, "Chorus"}, {5, 10, "Verse"}, {10, 18, "Chorus"}}},
      {"unsorted lines are sorted",
       "[00:09.00]c\n[00:01.00]a\n[00:05.00]b\n",
       {{1, 5, "a"}, {5, 9, "b"}, {9, 17, "c"}}},
      {"positive offset: lyrics earlier",
       "[offset:+500]\n[00:02.00]a\n[00:04.00]b\n",
       {{1.5, 3.5, "a"}, {3.5, 11.5, "b"}}},
      {"negative offset: lyrics later",
       "[00:02.00]a\n[offset:-250]\n[00:04.00]b\n",
       {{2.25, 4.25, "a"}, {4.25, 12.25, "b"}}},
      {"offset before zero stops at zero", "[offset:1000]\n[00:00.50]a\n[00:03.00]b", {{0, 2, "a"}, {2, 10, "b"}}},
      {"CRLF, blank lines, spaces",
       "[ti:T]\r\n\r\n  [00:01.00]  a b  \r\n\r\n[00:02.00]c\r\n",
       {{1, 2, "a b"}, {2, 10, "c"}}},
      {"an empty stamped line ends the one before",
       "[00:01.00]a\n[00:03.00]\n[00:10.00]b\n",
       {{1, 3, "a"}, {10, 18, "b"}}},
      {"lines at one time are shown together",
       "[00:01.00]原文\n[00:01.00]Translation\n[00:04.00]x\n",
       {{1, 4, "原文 Translation"}, {4, 12, "x"}}},
      {"malformed stamps and note lines are skipped",
       "[00:xx.00]bad\n[aa]\nNOTE: not lyrics\n[-1:00.00]neg\n[00:02.00][zz]good\n[00:01.00 unclosed\n[00:03.00]z\n",
       {{2, 3, "good"}, {3, 11, "z"}}},
      {"last line bounded by the song's length", "[00:01.00]a\n[00:02.00]b\n", {{1, 2, "a"}, {2, 5, "b"}}, 5.0},
      {"[length:] bounds the last line", "[length:00:04.50]\n[00:01.00]a\n[00:02.00]b\n", {{1, 2, "a"}, {2, 4.5, "b"}}},
      {"a song length before the line does not shorten it", "[00:10.00]a\n", {{10, 18, "a"}}, 5.0},
      {"huge but well-formed stamp",
       "[00:01.00]a\n[99999:59.99]b\n",
       {{1, 99999 * 60 + 59.99, "a"}, {99999 * 60 + 59.99, 99999 * 60 + 67.99, "b"}}},
      {"six-digit minutes are not a stamp", "[00:01.00]a\n[999999:00.00]b\n", {{1, 9, "a"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case must be sane and match line for line, start and end to within 1e-9 s.
    const LyricDocument doc = ParseLrc(c.lrc, LrcOptions{c.song_length});
    ExpectSane(doc, c.name);
    ASSERT_EQ(doc.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_NEAR(doc.lines[i].start, c.lines[i].start, 1e-9) << i;
      EXPECT_NEAR(doc.lines[i].end, c.lines[i].end, 1e-9) << i;
      EXPECT_EQ(doc.lines[i].text, c.lines[i].text) << i;
    }
  }
}

TEST(LrcParser, TagsAreMetadataNotLines) {
  // Tag values are trimmed; [length: 03:21] is 201 s, and the +100 ms offset moves the 1.10 s
  // stamp to 1.0 s.
  const LyricDocument doc = ParseLrc(
      "[ti: Moon Song ]\n[ar:The Singer]\n[al:Album]\n[by:someone]\n[lang:eng]\n[re:editor]\n[length: 03:21]\n"
      "[offset:+100]\n[00:01.10]la\n");
  EXPECT_EQ(doc.title, "Moon Song");
  EXPECT_EQ(doc.artist, "The Singer");
  EXPECT_EQ(doc.album, "Album");
  EXPECT_EQ(doc.author, "someone");
  EXPECT_EQ(doc.language, "eng");
  EXPECT_EQ(doc.offset_ms, 100);
  EXPECT_DOUBLE_EQ(doc.length, 201.0);
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_NEAR(doc.lines[0].start, 1.0, 1e-9);
}

struct ExpectedSyllable {
  std::string text;
  double start;
  double end;
};

TEST(LrcParser, WordStampsGiveSyllables) {
  // Word stamps are held inside their line: in the fourth case early at 1 s starts at the line's 2
  // s, and late at 9 s is held to the line's end at 4 s, so it lasts no time.
  const struct {
    const char* name;
    std::string lrc;
    std::vector<ExpectedSyllable> first_line;
  } cases[] = {
      {"words until the next stamp, the last until the line's end",
       "[00:01.00]<00:01.00>Some <00:01.50>lyrics <00:02.00>here\n[00:03.00]x\n",
       {{"Some ", 1, 1.5}, {"lyrics ", 1.5, 2}, {"here", 2, 3}}},
      {"a trailing stamp ends the last word",
       "[00:01.00]<00:01.00>A<00:01.40>B<00:01.80>\n[00:05.00]x\n",
       {{"A", 1, 1.4}, {"B", 1.4, 1.8}}},
      {"text before the first stamp starts with the line",
       "[00:01.00]Hi <00:02.00>there\n[00:04.00]x\n",
       {{"Hi ", 1, 2}, {"there", 2, 4}}},
      {"stamps outside the line are kept inside it",
       "[00:02.00]<00:01.00>early <00:09.00>late\n[00:04.00]x\n",
       {{"early ", 2, 4}, {"late", 4, 4}}},
      {"offset moves word stamps too",
       "[offset:500]\n[00:01.00]<00:01.00>a<00:02.00>b\n[00:03.00]x\n",
       {{"a", 0.5, 1.5}, {"b", 1.5, 2.5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LyricDocument doc = ParseLrc(c.lrc);
    ExpectSane(doc, c.name);
    ASSERT_FALSE(doc.lines.empty());
    const auto& got = doc.lines[0].syllables;
    ASSERT_EQ(got.size(), c.first_line.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.first_line[i].text) << i;
      EXPECT_NEAR(got[i].start, c.first_line[i].start, 1e-9) << i;
      EXPECT_NEAR(got[i].end, c.first_line[i].end, 1e-9) << i;
    }
  }
}

TEST(LrcParser, RepeatedLineMovesItsWordStampsAlong) {
  // The line is stamped at 1 s and 11 s, giving La la, x, La la, y; the copy at 11 s keeps the
  // word spacing, 11 s and 11.5 s, and its last word runs to y at 15 s.
  const LyricDocument doc = ParseLrc("[00:01.00][00:11.00]<00:01.00>La <00:01.50>la\n[00:05.00]x\n[00:15.00]y\n");
  ASSERT_EQ(doc.lines.size(), 4u);
  const auto& again = doc.lines[2];
  EXPECT_EQ(again.text, "La la");
  ASSERT_EQ(again.syllables.size(), 2u);
  EXPECT_NEAR(again.syllables[0].start, 11.0, 1e-9);
  EXPECT_NEAR(again.syllables[1].start, 11.5, 1e-9);
  EXPECT_NEAR(again.syllables[1].end, 15.0, 1e-9);
}

TEST(LrcParser, PlainLineIsWipedCharacterByCharacter) {
  // Four characters over 4 s; the two Chinese ones are three bytes each but one step each.
  const LyricDocument doc = ParseLrc("[00:00.00]你好ab\n[00:04.00]x\n");
  // Each character becomes one syllable of equal length, counted in UTF-8 characters rather than
  // bytes: 4 s over 4 characters is 1 s each.
  ASSERT_EQ(doc.lines.size(), 2u);
  const auto& s = doc.lines[0].syllables;
  ASSERT_EQ(s.size(), 4u);
  const char* texts[] = {"你", "好", "a", "b"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i].text, texts[i]);
    EXPECT_NEAR(s[i].start, static_cast<double>(i), 1e-9);
    EXPECT_NEAR(s[i].end, static_cast<double>(i + 1), 1e-9);
  }
  // A '<' that opens no stamp is text, and the line stays plain.
  const LyricDocument angle = ParseLrc("[00:00.00]a < b <zz>\n[00:08.00]x\n");
  ASSERT_EQ(angle.lines.size(), 2u);
  EXPECT_EQ(angle.lines[0].text, "a < b <zz>");
  // 10 characters over the 8 s to the next line is 0.8 s each, so the second starts at 0.8 s.
  ASSERT_EQ(angle.lines[0].syllables.size(), 10u);
  EXPECT_NEAR(angle.lines[0].syllables[1].start, 0.8, 1e-9);
}

TEST(LrcParser, EncodingsAreDetected) {
  const std::string traditional =
      "[ti:月亮代表我的心]\n[ar:鄧麗君]\n[00:01.00]你問我愛你有多深\n[00:05.00]我愛你有幾分 許\n";
  const std::string simplified = "[ti:成全]\n[ar:刘若英]\n[00:12.12]看着你和她走到我面前\n[00:15.78]微笑地对我说声\n";
  const struct {
    const char* name;
    const std::string& utf8;
    text::Encoding encoding;
  } cases[] = {
      {"UTF-8", traditional, text::Encoding::Utf8},
      {"UTF-8 with BOM", traditional, text::Encoding::Utf8Bom},
      {"UTF-16 LE", traditional, text::Encoding::Utf16LeBom},
      {"UTF-16 BE", simplified, text::Encoding::Utf16BeBom},
      {"Big5", traditional, text::Encoding::Big5},
      {"GBK", simplified, text::Encoding::Gbk},
      {"UTF-16 LE with CRLF", simplified, text::Encoding::Utf16LeBom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string utf8 = c.utf8;
    if (std::string(c.name).ends_with("CRLF")) {
      // Puts a carriage return before each newline; stepping p by 2 skips the inserted pair so the
      // same newline is not found again.
      for (std::size_t p = 0; (p = utf8.find('\n', p)) != std::string::npos; p += 2) utf8.insert(p, "\r");
    }
    // Each encoded text is compared with the same text parsed as plain UTF-8, so only the decoding
    // is under test.
    const LyricDocument doc = ParseLrc(Encoded(utf8, c.encoding));
    const LyricDocument expected = ParseLrc(c.utf8);
    ExpectSane(doc, c.name);
    EXPECT_EQ(doc.title, expected.title);
    EXPECT_EQ(doc.artist, expected.artist);
    ASSERT_EQ(doc.lines.size(), 2u);
    EXPECT_EQ(doc.lines[0].text, expected.lines[0].text);
    EXPECT_EQ(doc.lines[1].text, expected.lines[1].text);
    EXPECT_NEAR(doc.lines[1].start, expected.lines[1].start, 1e-9);
  }
}

TEST(LrcParser, UndecodableBytesCostOneCharacterNotTheLine) {
  // A GBK file with one broken double-byte character: the rest of the line stays readable.
  std::string bytes = Encoded("[00:01.00]看着你和她\n[00:02.00]走到我面前\n", text::Encoding::Gbk);
  // GBK writes each of these characters in two bytes, so the inserted byte sits after the line's
  // first character; the check asks only that a later part of the line survives.
  bytes.insert(bytes.find(']') + 3, "\xFF");
  const LyricDocument doc = ParseLrc(bytes);
  ExpectSane(doc, "broken GBK");
  ASSERT_EQ(doc.lines.size(), 2u);
  EXPECT_NE(doc.lines[0].text.find("和她"), std::string::npos);
  EXPECT_EQ(doc.lines[1].text, "走到我面前");

  // UTF-8 with one stray byte stays UTF-8: the other lines are not read as a legacy code page.
  std::string damaged = "[00:01.00]看着你和她\n[00:02.00]走到我面前\n[00:03.00]微笑地对我说声\n";
  // A lone byte that UTF-8 cannot decode, put before the second line's text; it costs that one
  // character and leaves all three lines read as UTF-8.
  damaged.insert(damaged.find("走"), "\xB5");
  const LyricDocument utf8 = ParseLrc(damaged);
  ExpectSane(utf8, "damaged UTF-8");
  ASSERT_EQ(utf8.lines.size(), 3u);
  EXPECT_EQ(utf8.lines[0].text, "看着你和她");
  EXPECT_EQ(utf8.lines[1].text, "\xEF\xBF\xBD走到我面前");
  EXPECT_EQ(utf8.lines[2].text, "微笑地对我说声");

  // UTF-16 cut in the middle of a character, with an unpaired surrogate.
  std::string utf16 = Encoded("[00:01.00]abc\n[00:02.00]def", text::Encoding::Utf16LeBom);
  // The three bytes appended after the encoded text leave the stream with an odd byte count, so
  // the decoder meets half a code unit at the very end.
  utf16 += std::string("\x00\xD8x", 3);
  const LyricDocument cut = ParseLrc(utf16);
  ExpectSane(cut, "cut UTF-16");
  ASSERT_EQ(cut.lines.size(), 2u);
  EXPECT_EQ(cut.lines[0].text, "abc");
}

TEST(LrcParser, HostileInputStaysBounded) {
  // A fixed seed keeps the 64 KiB of random bytes the same on every run.
  std::mt19937 rng(7);
  std::string garbage(64 * 1024, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  std::string stamped_garbage;
  for (int i = 0; i < 2000; ++i)
    stamped_garbage += "[00:" + std::to_string(i % 60) + ".00]" + garbage.substr(i * 16, 16) + "\n";
  // 10,000 single-byte characters, then 5000 three-byte characters; both lines must be cut to
  // kMaxLineChars characters.
  std::string long_line = "[00:01.00]" + std::string(10000, 'x') + "\n[00:02.00]";
  for (int i = 0; i < 5000; ++i) long_line += "长";
  std::string many_lines;
  // Stamps without a fraction, from 0:0 up to 499:59, 30,000 in all, so the line count must stop
  // at kMaxLines.
  for (int i = 0; i < 30000; ++i) many_lines += "[" + std::to_string(i / 60) + ":" + std::to_string(i % 60) + "]l\n";
  std::string many_stamps;
  for (int i = 0; i < 20000; ++i) many_stamps += "[00:" + std::to_string(i % 60) + "." + std::to_string(i % 100) + "]";
  many_stamps += std::string(900, 'y');
  // Three times kMaxLrcBytes of brackets with no stamp among them must give no lines.
  const std::string big(3 * kMaxLrcBytes, '[');

  const struct {
    const char* name;
    std::string bytes;
    std::size_t max_lines;
  } cases[] = {
      {"empty", "", 0},
      {"only a BOM", "\xEF\xBB\xBF", 0},
      {"only a UTF-16 BOM and one byte", "\xFF\xFE[", 0},
      {"binary garbage", garbage, kMaxLines},
      {"stamped garbage", stamped_garbage, kMaxLines},
      {"10,000-character lines", long_line, 2},
      {"30,000 lines", many_lines, kMaxLines},
      {"20,000 stamps on one line", many_stamps, kMaxLines},
      {"3 MiB of brackets", big, 0},
      {"unclosed word stamps", "[00:01.00]<00:02.00<00:03.00>a<<<<>>>", 1},
  };
  // Only bounds are checked here: each document sane and no longer than max_lines.
  for (const auto& c : cases) {
    const LyricDocument doc = ParseLrc(c.bytes);
    ExpectSane(doc, c.name);
    EXPECT_LE(doc.lines.size(), c.max_lines) << c.name;
  }
  // The first line keeps exactly kMaxLineChars x's; the second is counted in characters, so a cut
  // inside a three-byte character would fail.
  const LyricDocument cut = ParseLrc(long_line);
  ASSERT_EQ(cut.lines.size(), 2u);
  EXPECT_EQ(cut.lines[0].text, std::string(kMaxLineChars, 'x'));
  EXPECT_EQ(text::count_chars(cut.lines[1].text), kMaxLineChars);  // cut between characters
  EXPECT_EQ(ParseLrc(many_lines).lines.size(), kMaxLines);
}

}  // namespace
}  // namespace vocari::lyrics
