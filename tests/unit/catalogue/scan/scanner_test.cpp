// Scans of small folder trees into a fake catalogue: codes, rescans, moves, the
// unmounted-drive guard, interruption and edited fields.
#include "catalogue/scan/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/scan/song_files.h"
#include "fakes/fake_catalogue_store.h"
#include "fakes/fake_tag_reader.h"
#include "fakes/temp_folder.h"

namespace vocari::catalogue::scan {
namespace {

namespace fs = std::filesystem;

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() / "songs";
    dir_.write("songs/國語/男歌手/12345-周杰倫-晴天.mpg", "video one");
    dir_.write("songs/英語/Hey Jude.mp3", "mp3 data");
    dir_.write("songs/日語/さくら.wav", "wav data");
    dir_.write("songs/lrc/王菲 - 紅豆.mp3", "mp3 two");
    dir_.write("songs/lrc/王菲 - 紅豆.LRC", "[00:01]lyric");
    dir_.write("songs/.hidden/秘密.mpg", "hidden");
    dir_.write("songs/notes.txt", "not a song");
    // Only Hey Jude gets tags, keyed by its full path string. The other songs take their fields
    // from file and folder names.
    tags_.tags[(root_ / "英語/Hey Jude.mp3").string()] = MediaTags{"Hey Jude", "The Beatles"};
  }

  // Roots, patterns, threads and batch size are overwritten on every call. A caller's ScanOptions
  // can only set the remaining fields, such as remove_missing, start_code, progress, stop and
  // dry_run.
  ScanReport Run(ScanOptions options = {}) {
    options.roots = {root_};
    options.patterns = DefaultPatterns();
    options.threads = 2;
    options.batch_files = 2;
    return RunScan(store_, tags_, known_, options);
  }

  // Returns the first row whose title matches exactly, or nullptr. The tests keep codes as strings
  // across runs and look rows up again rather than holding this pointer.
  const SongRecord* ByTitle(const std::string& title) const {
    const auto& rows = store_.rows();
    auto it = std::find_if(rows.begin(), rows.end(), [&](const SongRecord& r) { return r.title == title; });
    return it == rows.end() ? nullptr : &*it;
  }

  fakes::TempFolder dir_;
  fs::path root_;
  fakes::FakeCatalogueStore store_;
  fakes::FakeTagReader tags_;
  // KnownFiles maps a path to its code, size and mtime. The same map is passed to every RunScan in
  // a test, so a later run sees what the earlier one stored.
  KnownFiles known_;
};

// Found is 4, not 7: the hidden folder and the text file are left out, and the mp3 and LRC pair
// count as one song.
TEST_F(Scan, FirstScanFillsEveryFieldAndARescanOpensNothing) {
  auto report = Run();
  EXPECT_EQ(report.found, 4u);
  EXPECT_EQ(report.added, 4u);
  ASSERT_EQ(store_.rows().size(), 4u);

  const auto* sunny = ByTitle("晴天");
  ASSERT_NE(sunny, nullptr);
  EXPECT_EQ(sunny->code, "12345");  // the number in the name
  EXPECT_EQ(sunny->singer, "周杰倫");
  EXPECT_EQ(sunny->lang, "國語");
  // The group comes from the folder 男歌手 and keeps only its first character.
  EXPECT_EQ(sunny->sex, "男");
  // The .mpg video gets 左, while the .mp3 below gets 立體.
  EXPECT_EQ(sunny->channel, "左");
  // num is the title's character count as text: 晴天 has 2 characters.
  EXPECT_EQ(sunny->num, "2");
  // ㄑ is the first Zhuyin symbol of 晴.
  EXPECT_EQ(sunny->note, "ㄑ");
  EXPECT_EQ(sunny->love_song, "0");
  EXPECT_EQ(sunny->path, (root_ / "國語/男歌手/12345-周杰倫-晴天.mpg").string());

  const auto* jude = ByTitle("Hey Jude");
  ASSERT_NE(jude, nullptr);
  EXPECT_EQ(jude->singer, "The Beatles");  // from the tags
  // The language comes from the folder name 英語, while the singer comes from the tags.
  EXPECT_EQ(jude->lang, "英語");
  EXPECT_EQ(jude->channel, "立體");
  // A Latin title's note is its first letter in upper case.
  EXPECT_EQ(jude->note, "H");

  const auto* beans = ByTitle("紅豆");
  ASSERT_NE(beans, nullptr);
  EXPECT_EQ(beans->path, (root_ / "lrc/王菲 - 紅豆.LRC").string());  // the lyric path plays the pair
  // The folder "lrc" names no language, so 國語 comes from the Chinese script of the title.
  EXPECT_EQ(beans->lang, "國語");
  ASSERT_NE(ByTitle("さくら"), nullptr);
  EXPECT_EQ(ByTitle("さくら")->lang, "日語");

  // New numbers: from the lowest song number, never the command codes 00000 to 00003.
  for (const auto& row : store_.rows()) {
    // A string comparison works here because codes are five digits, zero-padded.
    EXPECT_GE(row.code, "00004") << row;
  }

  // The read count and rows are snapshotted so the second run can be shown to have opened no file
  // and changed no field.
  const int reads = tags_.reads;
  const auto before = store_.rows();
  report = Run();
  EXPECT_EQ(report.unchanged, 4u);
  EXPECT_EQ(report.added + report.updated + report.moved + report.removed, 0u);
  EXPECT_EQ(tags_.reads, reads);  // unchanged files are not opened
  EXPECT_EQ(store_.rows(), before);
}

// The song 晴天 is moved with rename, which keeps its size and mtime. Hey Jude is rewritten, so its
// size changes and it gets a new title tag.
TEST_F(Scan, MovedFilesKeepTheirNumbersAndEditedFieldsSurviveChanges) {
  Run();
  const std::string jude_code = ByTitle("Hey Jude")->code;
  const std::string sunny_code = ByTitle("晴天")->code;
  // Edits made on the jukebox: channel, group, language and a favourite.
  for (auto& row : store_.rows()) {
    if (row.code == jude_code) {
      row.lang = "其他";
      row.sex = "團";
      row.channel = "右";
      row.love_song = "2";
    }
  }
  // The folder 新 names no language, so a re-derived language would differ from the stored 國語.
  fs::create_directories(root_ / "新");
  fs::rename(root_ / "國語/男歌手/12345-周杰倫-晴天.mpg", root_ / "新/12345-周杰倫-晴天.mpg");
  // The longer content changes the size, which makes Hey Jude an update rather than unchanged.
  dir_.write("songs/英語/Hey Jude.mp3", "mp3 data, now longer");
  tags_.tags[(root_ / "英語/Hey Jude.mp3").string()] = MediaTags{"Hey Jude (Live)", "The Beatles"};

  const auto report = Run();
  EXPECT_EQ(report.moved, 1u);
  EXPECT_EQ(report.updated, 1u);
  EXPECT_EQ(report.removed, 0u);
  EXPECT_EQ(report.added, 0u);
  const auto* sunny = ByTitle("晴天");
  ASSERT_NE(sunny, nullptr);
  EXPECT_EQ(sunny->code, sunny_code);
  EXPECT_EQ(sunny->path, (root_ / "新/12345-周杰倫-晴天.mpg").string());
  EXPECT_EQ(sunny->lang, "國語");  // what it had, not what the new folder says

  const auto* jude = ByTitle("Hey Jude (Live)");
  ASSERT_NE(jude, nullptr);
  EXPECT_EQ(jude->code, jude_code);
  // "Hey Jude (Live)" has 15 characters, and ten or more gives 多.
  EXPECT_EQ(jude->num, "多");
  // The four jukebox edits survive the update, even though the title, num and size changed.
  EXPECT_EQ(jude->lang, "其他");
  EXPECT_EQ(jude->sex, "團");
  EXPECT_EQ(jude->channel, "右");
  EXPECT_EQ(jude->love_song, "2");
}

// Three of the four songs are gone: 晴天, Hey Jude and さくら. Only 紅豆 under lrc remains.
TEST_F(Scan, SongsWhoseFilesAreGoneAreRemovedUnlessMostOfTheFolderIsMissing) {
  Run();
  ASSERT_EQ(store_.rows().size(), 4u);
  fs::remove_all(root_ / "國語");
  fs::remove_all(root_ / "英語");
  fs::remove_all(root_ / "日語");
  // Removal is held back: the three are counted in kept_missing and one message explains it.
  auto report = Run();  // three of four gone: looks like a drive that is not there
  EXPECT_EQ(report.removed, 0u);
  EXPECT_EQ(report.kept_missing, 3u);
  ASSERT_EQ(report.held_back.size(), 1u);
  EXPECT_NE(report.held_back[0].find("3 of its 4 songs are missing"), std::string::npos) << report.held_back[0];
  EXPECT_EQ(store_.rows().size(), 4u);

  // remove_missing overrides the guard, so the three go and 紅豆 stays.
  ScanOptions force;
  force.remove_missing = true;
  report = Run(force);
  EXPECT_EQ(report.removed, 3u);
  EXPECT_EQ(store_.rows().size(), 1u);
}

// Removing the whole root leaves nothing found, and no row is removed.
TEST_F(Scan, AFolderThatIsNotThereRemovesNothing) {
  Run();
  fs::remove_all(root_);  // an unmounted drive's mount point
  const auto report = Run();
  EXPECT_EQ(report.removed, 0u);
  EXPECT_EQ(store_.rows().size(), 4u);
}

// さくら's code is freed and start_code points straight at it. The new song ヒロイン must still get a
// different code in that same run.
TEST_F(Scan, NumbersAreNeverReusedInOneRun) {
  Run();
  const std::string gone = ByTitle("さくら")->code;
  fs::remove(root_ / "日語/さくら.wav");
  dir_.write("songs/日語/ヒロイン.wav", "new");
  ScanOptions options;
  // stoi reads the zero-padded code as its integer value, so "00005" gives 5.
  options.start_code = std::stoi(gone);  // points at the freed number
  const auto report = Run(options);
  EXPECT_EQ(report.removed, 1u);
  EXPECT_EQ(report.added, 1u);
  const auto* heroine = ByTitle("ヒロイン");
  ASSERT_NE(heroine, nullptr);
  EXPECT_NE(heroine->code, gone);
}

// The run adds ten new files and removes one, so it has both additions and a removal to interrupt.
TEST_F(Scan, AnInterruptedScanChangesNothing) {
  Run();
  const auto before = store_.rows();
  const auto known_before = known_;
  for (int i = 0; i < 10; ++i) dir_.write("songs/new/歌" + std::to_string(i) + ".mpg", "x");
  fs::remove(root_ / "日語/さくら.wav");
  int steps = 0;
  ScanOptions options;
  // Each progress call counts a step. stop returns true from the second call on, so the stop comes
  // after at least one step.
  options.progress = [&](const ScanProgress&) { ++steps; };
  options.stop = [&] { return steps >= 2; };  // after the first step has been written
  const auto report = Run(options);
  EXPECT_TRUE(report.interrupted);
  EXPECT_EQ(store_.rows(), before);
  // Only the size of known_ is compared, not its entries.
  EXPECT_EQ(known_.size(), known_before.size());
}

// The report still counts four additions, but neither the store nor known_ receives them.
TEST_F(Scan, DryRunChangesNothing) {
  ScanOptions options;
  options.dry_run = true;
  const auto report = Run(options);
  EXPECT_EQ(report.added, 4u);
  EXPECT_TRUE(store_.rows().empty());
  EXPECT_TRUE(known_.empty());
}

// The link inside 國語 points back at the root. Following it once more would find each song again,
// yet the count stays at the same four.
TEST_F(Scan, SymbolicLinkLoopsAreFollowedOnce) {
  std::error_code ec;
  fs::create_directory_symlink(root_, root_ / "國語/loop", ec);
  // The test is skipped where the platform or filesystem refuses a directory symlink.
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  const auto found = FindSongFiles({root_});
  EXPECT_EQ(found.files.size(), 4u);
}

// 007007.mpg holds digits only, so it is reported in skipped with its reason. The four real songs
// are still added.
TEST_F(Scan, UnparseableNamesAreLeftOutWithTheReason) {
  dir_.write("songs/007007.mpg", "x");
  const auto report = Run();
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].path, (root_ / "007007.mpg").string());
  EXPECT_EQ(report.skipped[0].reason, "the name holds no title, only digits or separators");
  EXPECT_EQ(report.added, 4u);
}

// The round trip keeps a negative mtime and a path with a space. A file whose first line is not
// the expected header is wholly rejected, even though its second line looks like a record, and a
// missing file reads as empty.
TEST(KnownFilesFile, RoundTripsAndIgnoresDamage) {
  fakes::TempFolder dir;
  KnownFiles known = {{"/s/a b.mpg", {"00004", 12, 345}}, {"/s/歌.mp3", {"12345", 7, -8}}};
  WriteKnownFiles(dir / "KTV.scan", known);
  const auto back = ReadKnownFiles(dir / "KTV.scan");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("/s/歌.mp3").code, "12345");
  EXPECT_EQ(back.at("/s/歌.mp3").mtime, -8);
  EXPECT_EQ(back.at("/s/a b.mpg").size, 12u);
  dir.write("bad.scan", "something else\n00004\t1\t2\t/x\n");
  EXPECT_TRUE(ReadKnownFiles(dir / "bad.scan").empty());
  EXPECT_TRUE(ReadKnownFiles(dir / "absent.scan").empty());
}

}  // namespace
}  // namespace vocari::catalogue::scan
