// What only the SQLite file can show: the file format, indexes, opening errors, and
// surviving a process killed in the middle of a write.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/sample_catalogues.h"
#include "fakes/temp_folder.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

using sqlite::OpenMode;
using sqlite::OpenSqliteCatalogue;

// Runs SQL on the file with a separate connection and returns the first column of each row.
std::vector<std::string> Query(const std::filesystem::path& file, const std::string& sql) {
  // Despite its comment, this returns the last column of each row. For EXPLAIN QUERY PLAN that is
  // the detail text; for a one-column select it is the only column. A failed open or prepare gives
  // an empty result, and a step error ends the loop silently.
  sqlite3* db = nullptr;
  std::vector<std::string> out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(stmt, sqlite3_column_count(stmt) - 1);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    // sqlite3_finalize accepts a null statement, so this also runs after a failed prepare.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

// Writes all synthetic rows in a single batch that is committed once at the end.
void Fill(CatalogueStore& store, std::size_t songs) {
  catalogue::SyntheticRowSource source(songs, 11);
  auto batch = store.BeginBatch(true);
  catalogue::SourceRow row;
  while (source.Next(row)) batch->Upsert(row.record);
  batch->Commit();
}

TEST(SqliteCatalogue, CreatesAWalDatabaseThatKeepsItsRows) {
  fakes::TempFolder dir;
  const auto file = dir / "KTV.db";
  {
    // The inner scope destroys the writing store before the file is inspected and reopened.
    auto store = OpenSqliteCatalogue(file, OpenMode::Create);
    Fill(*store, 300);
  }
  // WAL mode is a property stored in the file, so a fresh connection still reports it.
  EXPECT_EQ(Query(file, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  auto store = OpenSqliteCatalogue(file, OpenMode::Existing);
  EXPECT_EQ(store->RowCount(), 300);
  // Column names are checked in their exact order, not just as a set.
  EXPECT_EQ(Query(file, "SELECT name FROM pragma_table_info('KTV')"),
            (std::vector<std::string>{"KtvCode", "KtvName", "Singer", "KtvChannel", "Sex", "Lang", "Num", "KtvPath",
                                      "LoveSong", "KtvNote"}));
}

TEST(SqliteCatalogue, SearchesUseTheirIndexes) {
  fakes::TempFolder dir;
  const auto file = dir / "KTV.db";
  // Only the schema is needed, and the returned store is discarded at once. Query plans can be
  // explained on an empty table.
  OpenSqliteCatalogue(file, OpenMode::Create);
  const struct {
    const char* where;
    const char* index;
  } cases[] = {
      {"KtvCode = '1'", "ktv_code"},
      {"Lang = 'a' AND CAST(Num AS INTEGER) = 3", "ktv_lang_num2"},
      {"Lang = 'a' AND CAST(Num AS INTEGER) > 9", "ktv_lang_num2"},
      {"Lang = 'a' AND CAST(Num AS INTEGER) = CAST(TRIM('多') AS INTEGER) AND NOT (CAST(Num AS INTEGER) > 9) "
       "AND TRIM(Num) = TRIM('多')",
       "ktv_lang_num2 (Lang=? AND <expr>=?)"},
      {"TRIM(SUBSTR(Sex, 1, 1)) = '男' AND TRIM(Singer) = 'x'", "ktv_group_singer"},
      {"TRIM(SUBSTR(Sex, 1, 1)) = '男' AND TRIM(SUBSTR(Singer, 1, 6)) = 'x'", "ktv_group_singer6"},
      {"TRIM(SUBSTR(Sex, 1, 1)) = '男' AND TRIM(SUBSTR(Singer, 1, 1)) = 'x'", "ktv_group_surname"},
      {"KtvNote = 'ㄅ'", "ktv_note"},
      {"LoveSong = '1'", "ktv_love"},
  };
  for (const auto& c : cases) {
    // Each plan's first detail row must name the expected index. The language-list cases must also
    // be covering, answered from the index alone.
    const auto plan = Query(file, std::string("EXPLAIN QUERY PLAN SELECT * FROM KTV WHERE ") + c.where);
    ASSERT_FALSE(plan.empty()) << c.where;
    EXPECT_NE(plan[0].find(std::string("INDEX ") + c.index), std::string::npos) << c.where << ": " << plan[0];
    if (std::string(c.index).starts_with("ktv_lang_num")) {
      EXPECT_NE(plan[0].find("COVERING INDEX"), std::string::npos) << "language lists read no table rows";
    }
  }
}

TEST(SqliteCatalogue, RefusesFilesThatAreNoCatalogueWithoutTouchingThem) {
  fakes::TempFolder dir;
  // 4096 bytes of 'x' are neither an SQLite header nor anything else the opener knows.
  const auto garbage = dir.write("garbage.db", std::string(4096, 'x'));
  const auto other = dir / "other.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(other.c_str(), &db);
    // `other` is a valid SQLite file with no KTV table. `partial` has KTV but lacks most of its
    // columns.
    sqlite3_exec(db, "CREATE TABLE Songs (a TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const auto partial = dir / "partial.db";
  {
    sqlite3* db = nullptr;
    sqlite3_open(partial.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE KTV (KtvCode TEXT, KtvName TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const struct {
    std::filesystem::path file;
    OpenMode mode;
    const char* reason;
  } cases[] = {
      {dir / "absent.db", OpenMode::Existing, "no such catalogue file"},
      {garbage, OpenMode::Existing, "not a catalogue database"},
      {garbage, OpenMode::Create, "not a catalogue database"},
      {other, OpenMode::Existing, "no table KTV"},
      {partial, OpenMode::Create, "lacks the column(s) Singer, KtvChannel"},
  };
  // Each file's bytes are read before the open attempt and compared afterwards, so a refused open
  // must not write anything.
  for (const auto& c : cases) {
    const auto before = fakes::TempFolder::read(c.file);
    try {
      OpenSqliteCatalogue(c.file, c.mode);
      ADD_FAILURE() << "opened " << c.file;
    } catch (const CatalogueError& e) {
      const std::string message = e.what();
      // rfind from position 0 acts as a starts-with test: the message must begin with the path
      // followed by ": ".
      EXPECT_EQ(message.rfind(c.file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(fakes::TempFolder::read(c.file), before) << c.file;
  }
  // A failed open in Existing mode must not create the missing file.
  EXPECT_FALSE(std::filesystem::exists(dir / "absent.db"));
}

TEST(SqliteCatalogue, ReadOnlyFileStillSearchesButRefusesEdits) {
  // Root ignores permission bits, so the edit would succeed and the test would mean nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root writes read-only files anyway";
  fakes::TempFolder dir;
  const auto file = dir / "KTV.db";
  {
    auto store = OpenSqliteCatalogue(file, OpenMode::Create);
    Fill(*store, 20);
    store->UpdateField("00001", EditableField::Lang, "國語");
  }
  std::filesystem::permissions(file, std::filesystem::perms::owner_read);
  // The folder loses write permission as well, so no file can be created beside the database
  // either. Permissions are restored at the end.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto store = OpenSqliteCatalogue(file, OpenMode::Existing);
  EXPECT_EQ(store->FindByCode("00001")->lang, "國語");
  EXPECT_THROW(store->UpdateField("00001", EditableField::Lang, "台語"), CatalogueError);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

// A child process edits rows in a loop and is killed at a random moment; every row must
// still be readable and hold either its old or its new value.
TEST(SqliteCatalogue, EditKilledMidwayLeavesEveryRowWhole) {
  fakes::TempFolder dir;
  const auto file = dir / "KTV.db";
  {
    auto store = OpenSqliteCatalogue(file, OpenMode::Create);
    Fill(*store, 2000);
  }
  for (int round = 0; round < 3; ++round) {
    int ready[2];
    // The child writes one byte to this pipe once its first edits are done, so the kill never
    // lands before any write.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = OpenSqliteCatalogue(file, OpenMode::Existing);
      // The child never leaves this loop and only ends when killed. It cycles through codes 00000
      // to 01999 ("{:05d}" turns 7 into "00007"), writing "女唱" to odd codes and "團體" to even ones.
      for (int i = 0;; i = (i + 1) % 2000) {
        store->UpdateField(fmt::format("{:05d}", i), EditableField::Sex, i % 2 ? "女唱" : "團體");
        // The write happens on every lap, but the parent reads only the first byte. The (void)!
        // discards write's result.
        if (i == 1) (void)!write(ready[1], "x", 1);  // at least one edit is on disk
      }
    }
    close(ready[1]);
    char byte = 0;
    // Blocks until codes 00000 and 00001 have both been edited.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Waits 10, 40 and then 70 ms, so each round kills the child at a different point.
    usleep(10000 + 30000 * round);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The integrity check runs on a separate connection before the store reopens the file.
    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    auto store = OpenSqliteCatalogue(file, OpenMode::Existing);
    EXPECT_EQ(store->RowCount(), 2000);
    std::size_t changed = 0;
    store->ForEachRow([&](const SongRecord& r) {
      // Each Sex value must be one of these whole strings; anything else would be a torn row.
      EXPECT_TRUE(r.sex == "男" || r.sex == "女" || r.sex == "合唱" || r.sex == "團體" || r.sex == "女唱") << r.sex;
      changed += r.sex == "女唱" ? 1 : 0;
    });
    // Counts the "女唱" values, which only the child's edits write.
    EXPECT_GT(changed, 0u) << "the child never got to write";
  }
}

}  // namespace
}  // namespace vocari
