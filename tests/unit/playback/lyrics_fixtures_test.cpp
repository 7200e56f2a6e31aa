// Lyric and MIDI files written by others (the shared fixtures folder): every one reads into a
// sane document, a few known lines come out right, and the screen stays consistent through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "playback/lyrics/kar_parser.h"
#include "playback/lyrics/lrc_parser.h"
#include "playback/lyrics/lyric_timeline.h"
#include "unit/playback/lyrics_test_support.h"

namespace vocari::lyrics {
namespace {

namespace fs = std::filesystem;
using testing::ExpectSane;

// Reads the folder from the VOCARI_FIXTURES environment variable; when it is unset the path is
// empty, which SKIP_WITHOUT treats as absent fixtures.
fs::path fixtures() {
  const char* dir = std::getenv("VOCARI_FIXTURES");
  return dir ? fs::path(dir) : fs::path();
}

// Expands to a bare if whose body is GTEST_SKIP, which returns from the test; the caller's own
// semicolon ends the streamed message, so the macro must stand as a whole statement and not inside
// an if-else.
#define SKIP_WITHOUT(folder)                                          \
  if (fixtures().empty() || !fs::is_directory(fixtures() / (folder))) \
  GTEST_SKIP() << "real-world fixtures absent (" << (fixtures() / (folder)).string() << ")"

// Lists only the files directly in dir whose extension matches one of the given ones exactly, dot
// and letter case included; a missing folder gives an empty list.
std::vector<fs::path> files_in(const fs::path& dir, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> out;
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    for (const char* ext : extensions) {
      if (entry.path().extension() == ext) out.push_back(entry.path());
    }
  }
  // Directory order is unspecified, so sorting keeps the files, and any failure messages, in the
  // same order on every run.
  std::sort(out.begin(), out.end());
  return out;
}

// The screen through the whole song: the wipe in 0..1 and growing within a line, the current
// line on its own row, the next line the one after it.
void ExpectScreenConsistent(const LyricDocument& doc, const std::string& what) {
  // Samples the timeline every 0.05 s from 0 to one second past the last line's end (to 1 s for an
  // empty document); line and wipe remember the previous Singing sample, so the wipe is only
  // required to grow while the same line stays current and may start again when the line changes.
  SCOPED_TRACE(what);
  const LyricTimeline timeline(doc);
  const double end = doc.lines.empty() ? 1 : doc.lines.back().end + 1;
  int line = -1;
  double wipe = 0;
  for (double t = 0; t < end; t += 0.05) {
    const LyricView v = timeline.At(t);
    ASSERT_GE(v.wipe, 0.0);
    ASSERT_LE(v.wipe, 1.0);
    if (v.phase != LyricPhase::Singing) continue;
    ASSERT_EQ(v.rows[static_cast<std::size_t>(v.current_line) % 2].line, v.current_line) << t;
    // A negative next line means none is shown; any other value must be the line straight after
    // the current one.
    if (v.next_line >= 0) {
      ASSERT_EQ(v.next_line, v.current_line + 1);
    }
    if (v.current_line == line) {
      ASSERT_GE(v.wipe, wipe) << t;
    }
    line = v.current_line;
    wipe = v.wipe;
  }
}

// Every LRC or enhanced LRC file must load; the ASSERT stops the test at the first file that does
// not, naming that file.
TEST(LyricFixtures, EveryLrcFileReadsSanely) {
  SKIP_WITHOUT("lrc");
  const auto files = files_in(fixtures() / "lrc", {".lrc", ".elrc"});
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const auto doc = LoadLrcFile(file);
    ASSERT_TRUE(doc.has_value()) << file;
    EXPECT_FALSE(doc->lines.empty()) << file;
    ExpectSane(*doc, file.filename().string());
    ExpectScreenConsistent(*doc, file.filename().string());
  }
}

// The kar folder must exist and hold files, while midi and broken are optional since files_in
// returns nothing for a missing folder; even files from broken must load, report MIDI and give a
// finite, non-negative length.
TEST(LyricFixtures, EveryMidiFileReadsSanely) {
  SKIP_WITHOUT("kar");
  std::vector<fs::path> files = files_in(fixtures() / "kar", {".kar"});
  ASSERT_FALSE(files.empty());
  for (const char* folder : {"midi", "broken"}) {
    for (const auto& f : files_in(fixtures() / folder, {".mid", ".rmi"})) files.push_back(f);
  }
  for (const auto& file : files) {
    const auto song = LoadKarFile(file);
    ASSERT_TRUE(song.has_value()) << file;
    EXPECT_TRUE(song->midi) << file;
    EXPECT_TRUE(std::isfinite(song->length) && song->length >= 0) << file;  // the SysEx test file is all at tick 0
    ExpectSane(song->document, file.filename().string());
    ExpectScreenConsistent(song->document, file.filename().string());
  }
}

// Each case names a line by its index after sorting and checks its text and start to within 1e-9
// s, so each file's offset tag and encoding are checked along with its stamps.
TEST(LyricFixtures, KnownLrcLines) {
  SKIP_WITHOUT("lrc");
  const struct {
    const char* file;
    std::size_t line;
    double start;
    const char* text;
  } cases[] = {
      {"navidrome_auld-lang-syne.lrc", 1, 4.5, "And never brought to mind?"},
      {"navidrome_auld-lang-syne.elrc", 0, 0.0, "Should auld acquaintance be forgot,"},
      {"navidrome_test.lrc", 0, 18.9, "We're no strangers to love"},  // [offset:-100]: later
      {"navidrome_test.lrc", 1, 22.901, "You know the rules and so do I"},
      {"navidrome_bom-utf16-test.lrc", 0, 18.8, "We're no strangers to love"},
      {"navidrome_bom-test.lrc", 0, 0.0, "作曲 : 柏大輔"},
      {"navidrome_test-enhanced.lrc", 2, 5.0, "Plain line without inline markers"},
      {"lyricparser_chengquan_gbk.lrc", 4, 12.12, "看着你和她走到我面前"},
      {"lyricparser_qingmingyushang_utf8.lrc", 3, 26.988, "窗透初晓 日照西桥 云自摇"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto doc = LoadLrcFile(fixtures() / "lrc" / c.file);
    ASSERT_TRUE(doc.has_value());
    ASSERT_GT(doc->lines.size(), c.line);
    EXPECT_EQ(doc->lines[c.line].text, c.text);
    EXPECT_NEAR(doc->lines[c.line].start, c.start, 1e-9);
  }

  // The GBK file must also give its title and artist as UTF-8.
  const auto gbk = LoadLrcFile(fixtures() / "lrc" / "lyricparser_chengquan_gbk.lrc");
  ASSERT_TRUE(gbk.has_value());
  EXPECT_EQ(gbk->title, "成全");
  EXPECT_EQ(gbk->artist, "刘若英");
  EXPECT_NEAR(gbk->lines[4].end, 15.78, 1e-9);  // the empty stamped line after it

  const auto elrc = LoadLrcFile(fixtures() / "lrc" / "navidrome_auld-lang-syne.elrc");
  ASSERT_TRUE(elrc.has_value());
  EXPECT_EQ(elrc->title, "Auld Lang Syne");
  EXPECT_EQ(elrc->artist, "Robert Burns");
  // The enhanced file splits its first line into word syllables: the first word ends exactly where
  // the second, at 0.9 s, starts.
  ASSERT_GE(elrc->lines[0].syllables.size(), 2u);
  EXPECT_EQ(elrc->lines[0].syllables[1].text, "auld ");
  EXPECT_NEAR(elrc->lines[0].syllables[1].start, 0.9, 1e-9);
  EXPECT_NEAR(elrc->lines[0].syllables[0].end, 0.9, 1e-9);
}

TEST(LyricFixtures, KnownKaraokeLines) {
  SKIP_WITHOUT("kar");
  // Soft Karaoke, 192 ticks a quarter at 240000 us a quarter: a tick is 1.25 ms.
  const auto twinkle = LoadKarFile(fixtures() / "kar" / "dmidiplayer_twinkle.kar");
  ASSERT_TRUE(twinkle.has_value());
  const LyricDocument& doc = twinkle->document;
  EXPECT_EQ(doc.title, "Twinkle, Twinkle, Little Star");
  EXPECT_EQ(doc.language, "ENGL");
  ASSERT_GE(doc.lines.size(), 2u);
  EXPECT_EQ(doc.lines[0].text, "Twinkle, Twinkle little star;");
  // 1536 ticks at 1.25 ms each is 1.92 s; the second line's 4608 ticks is 5.76 s and the length of
  // 39948 ticks is 49.935 s.
  EXPECT_NEAR(doc.lines[0].start, 1536 * 0.00125, 1e-9);
  EXPECT_TRUE(doc.lines[0].new_paragraph);
  EXPECT_EQ(doc.lines[1].text, "How I wonder what you are.");
  EXPECT_NEAR(doc.lines[1].start, 4608 * 0.00125, 1e-9);
  EXPECT_NEAR(twinkle->length, 39948 * 0.00125, 1e-9);

  // Lyric events with "/" line marks, in the busiest of the choir's voice tracks.
  const auto linda = LoadKarFile(fixtures() / "midi" / "dmidiplayer_lindaamiga.mid");
  ASSERT_TRUE(linda.has_value());
  // At least two lines must come from the busiest track, with the slash marks taken out of their
  // text.
  ASSERT_GE(linda->document.lines.size(), 2u);
  EXPECT_EQ(linda->document.lines[0].text, "Ay, linda amiga");
  EXPECT_EQ(linda->document.lines[1].text, "que no vuelvo a verte,");
}

}  // namespace
}  // namespace vocari::lyrics
