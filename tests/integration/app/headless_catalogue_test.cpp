// The program with catalogues that are damaged, cannot be written or hold text that is not
// UTF-8, run headless as a user would run it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "integration/app/headless_fixture.h"
#include "integration/catalogue/raw_sqlite.h"
#include "integration/playback/test_media.h"
#include "integration/private_mounts.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

// A KTV.db of random bytes: a box of its own naming the file and the problem, not the box
// for a missing catalogue; the program then leaves as it does without a catalogue.
TEST_F(HeadlessRun, ADamagedCatalogueGetsABoxNamingTheFileAndTheProblem) {
  const auto db = install / "KTV.db";
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix);
  std::mt19937 random(3);
  std::string bytes(8192, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  install.write("KTV.db", bytes);
  const std::string text = StartUpWarningBox();
  EXPECT_EQ(text.rfind("歌庫檔不是資料庫檔: " + db.string() + ": not a catalogue database", 0), 0u) << text;
  EXPECT_EQ(fakes::TempFolder::read(db), bytes) << "the file is left as it was";
}

// Catalogue text in Big5 or in no encoding at all reaches the screen and the dump as UTF-8.
TEST_F(HeadlessRun, CatalogueTextThatIsNotUtf8IsShownAndDumped) {
  testing_sqlite::Exec(install / "KTV.db",
                       "UPDATE KTV SET KtvName = CAST(X'AC50AAC5' AS TEXT), KtvPath = '' WHERE KtvCode = '12345';"
                       "UPDATE KTV SET KtvName = CAST(X'6162FFFE' AS TEXT), KtvPath = '' WHERE KtvCode = '12346';");
  const RunResult r = run("wait 2\ntype 12345\nwait 1\ndump\ntype 12346\nwait 1\ndump\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  EXPECT_EQ(dumps[0]["TxtSongKey2"], "星空");
  EXPECT_EQ(dumps[1]["TxtSongKey2"], "ab\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(dumps[1]["LblTitle"]["text"], "【歌庫有記錄但硬碟無此歌曲】");
}

// The usual install: /opt/vocari owned by root, the player run by a user. KTV.db and the
// folder cannot be written: the program starts, finds and plays a song, and an edit of the
// catalogue says on the status line that it failed, keeping the old value; the log entry
// goes to stderr because the folder cannot take the log either.
TEST_F(HeadlessRun, AReadOnlyInstallFolderStartsPlaysAndRefusesEditsWithAMessage) {
  const fs::path song = install / "SONGS" / "12345.wav";
  fs::create_directories(song.parent_path());
  ASSERT_EQ(testing_media::make_audio(song, 40), "");
  testing_sqlite::Exec(install / "KTV.db", "UPDATE KTV SET KtvPath = '" + song.string() + "' WHERE KtvCode = '12345'");
  const auto before = fakes::TempFolder::read(install / "KTV.db");
  fs::permissions(install / "KTV.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(install.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  RunResult r;
  const auto outcome = testing_mounts::InChildWithMounts(
      [&] { return testing_mounts::MakeReadOnly(install.path()); },
      [&] {
        // Long enough for boxes about settings that cannot be written to answer themselves.
        r = run("wait 2\ntype 12345\nwait 20\ndump\ntype 00002\nwait 0.5\ndump\nquit\n", install.path());
        return std::to_string(r.exit_code);
      });
  fs::permissions(install.path(), fs::perms::owner_all, fs::perm_options::add);
  if (outcome.skipped) GTEST_SKIP() << "cannot make a read-only folder here: " << outcome.text;
  r.out = fakes::TempFolder::read(work / "out");
  r.err = fakes::TempFolder::read(work / "err");
  ASSERT_EQ(outcome.text, "0") << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 2u) << r.out << r.err;
  for (const auto& box : dumps[0]["message_boxes_shown"])
    EXPECT_EQ(box["text"].get<std::string>().find("歌庫"), std::string::npos) << "a box about the catalogue";
  EXPECT_EQ(dumps[0]["CurrentSongCode"], "12345") << "the song was found and loaded";
  EXPECT_NE(dumps[0]["Text1"], "00:00:00") << "the song plays";
  EXPECT_EQ(dumps[0]["TxtSongKey6"], "國語");
  EXPECT_EQ(dumps[1]["LblTitle"]["text"], "一路向前走 無法改台語 - 歌庫唯讀");
  EXPECT_TRUE(dumps[1]["LblTitle"]["visible"].get<bool>());
  EXPECT_EQ(dumps[1]["TxtSongKey6"], "國語") << "the old value stays";
  EXPECT_NE(r.err.find("程序名稱 - ChangeSongLang"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("readonly"), std::string::npos) << r.err;
  EXPECT_EQ(fakes::TempFolder::read(install / "KTV.db"), before);
}

}  // namespace
}  // namespace vocari
