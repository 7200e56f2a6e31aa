// Catalogues that are damaged, repeat song numbers, cannot be written, are held by another
// program, sit on a full disk, or hold text that is not UTF-8: SQLite on real files.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <random>

#include "app/form1.h"
#include "catalogue/sample_catalogues.h"
#include "fakes/form_fixture.h"
#include "fakes/temp_folder.h"
#include "integration/catalogue/raw_sqlite.h"
#include "integration/private_mounts.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;
using testing_mounts::InChildWithMounts;

using testing_sqlite::Exec;

// The demo catalogue, written as the program writes it (WAL), or switched to a rollback journal.
fs::path DemoCatalogue(const fs::path& folder, const char* journal = "WAL") {
  const auto db = sqlite::CatalogueDbPath(folder);
  catalogue::VectorRowSource demo(catalogue::DemoCatalogue(folder));
  sqlite::ImportIntoCatalogue(db, demo, {});
  if (std::string(journal) != "WAL") Exec(db, std::string("PRAGMA journal_mode = ") + journal);
  return db;
}

// A table KTV the way another tool may leave it: no indexes, rows given as (code, title).
fs::path RawCatalogue(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Builds the SQL by plain concatenation, so codes and titles must not contain single quotes.
  // Each singer is "singer " followed by the title.
  const auto db = sqlite::CatalogueDbPath(folder);
  std::string sql =
      "CREATE TABLE KTV (KtvCode TEXT, KtvName TEXT, Singer TEXT, KtvChannel TEXT, Sex TEXT, Lang TEXT, "
      "Num TEXT, KtvPath TEXT, LoveSong TEXT, KtvNote TEXT);";
  for (const auto& [code, title] : rows) {
    sql += "INSERT INTO KTV VALUES ('" + code + "', '" + title + "', 'singer " + title +
           "', '左', '男', '國語', '2', '', '0', 'ㄅ');";
  }
  Exec(db, sql);
  return db;
}

std::string Bytes(const fs::path& file) { return fakes::TempFolder::read(file); }

// Each kind of damage is named, with the file, and the file is left exactly as it was.
TEST(DamagedCatalogue, EachKindIsReportedWithTheFileAndNothingIsWritten) {
  const struct {
    const char* name;
    std::function<void(const fs::path& folder)> make;
    CatalogueProblem problem;
    const char* reason;
  } cases[] = {
      {"zero-length", [](const fs::path& d) { std::ofstream(d / "KTV.db"); }, CatalogueProblem::Damaged,
       "the file is empty"},
      {"cut short",
       [](const fs::path& d) {
         // Halves a valid demo catalogue, which must be reported as Damaged with "cut short".
         const auto db = DemoCatalogue(d);
         fs::resize_file(db, fs::file_size(db) / 2);
       },
       CatalogueProblem::Damaged, "cut short"},
      {"random bytes",
       [](const fs::path& d) {
         // The fixed seed 7 makes the 16384 bytes the same on every run, so the case cannot pass
         // or fail by chance.
         std::mt19937 random(7);
         std::string bytes(16384, '\0');
         for (auto& b : bytes) b = static_cast<char>(random());
         std::ofstream(d / "KTV.db", std::ios::binary) << bytes;
       },
       CatalogueProblem::NotADatabase, "not a catalogue database"},
      {"another table", [](const fs::path& d) { Exec(d / "KTV.db", "CREATE TABLE Orders (Id INTEGER)"); },
       CatalogueProblem::WrongSchema, "no table KTV"},
      {"a column short",
       [](const fs::path& d) {
         Exec(d / "KTV.db",
              "CREATE TABLE KTV (KtvCode TEXT, KtvName TEXT, Singer TEXT, KtvChannel TEXT, Sex TEXT, Num TEXT, "
              "KtvPath TEXT, LoveSong TEXT, KtvNote TEXT)");
       },
       CatalogueProblem::WrongSchema, "lacks the column(s) Lang"},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "KTV.db"); }, CatalogueProblem::NotAFile,
       "is a folder"},
  };
  // Each case gets a fresh folder so the kinds of damage cannot affect each other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::TempFolder dir;
    c.make(dir.path());
    const auto db = sqlite::CatalogueDbPath(dir.path());
    // Only a regular file has bytes to compare, so the folder case records nothing.
    const std::string before = fs::is_regular_file(db) ? Bytes(db) : "";
    try {
      sqlite::OpenOrImportCatalogue(dir.path());
      ADD_FAILURE() << "opened";
    } catch (const CatalogueError& e) {
      const std::string what = e.what();
      EXPECT_EQ(e.problem(), c.problem) << what;
      EXPECT_EQ(what.rfind(db.string() + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    // Whatever was refused is left exactly as it was found.
    if (fs::is_regular_file(db)) {
      EXPECT_EQ(Bytes(db), before);
    }
    // Refusing must not create a WAL, shared-memory or rollback-journal file beside the catalogue.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(db.string() + suffix)) << suffix;
  }
}

// A catalogue another tool filled with a song number twice opens; lookups take the first row.
TEST(DuplicateCodes, TheCatalogueOpensAndLookupsTakeTheFirstRow) {
  fakes::TempFolder dir;
  // Row 3 repeats code 00001 with a different title.
  RawCatalogue(dir.path(), {{"00001", "A"}, {"00002", "B"}, {"00001", "C"}});
  auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(dir.path()), sqlite::OpenMode::Existing);
  // The lookup takes the first inserted row, A, and skips C. RowCount still counts all 3 rows.
  EXPECT_EQ(store->FindByCode("00001")->title, "A");
  EXPECT_EQ(store->RowCount(), 3);
  // Editing a code that appears only once still works on such a catalogue.
  EXPECT_TRUE(store->UpdateField("00002", EditableField::Lang, "台語"));
}

// Old catalogues copied in raw from a Big5 system: the text reaches the program as UTF-8.
TEST(CatalogueText, BytesThatAreNotUtf8AreReadAsUtf8) {
  fakes::TempFolder dir;
  const auto db = RawCatalogue(dir.path(), {{"00001", "x"}});
  Exec(db, "UPDATE KTV SET KtvName = CAST(X'AC50AAC5' AS TEXT), Singer = CAST(X'6162FFFF' AS TEXT)");
  auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
  const auto row = store->FindByCode("00001");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->title, "星空");
  // Bytes that cannot be read come out as U+FFFD replacement characters, encoded EF BF BD, next to
  // the readable part.
  EXPECT_EQ(row->singer, "ab\xEF\xBF\xBD\xEF\xBF\xBD");
  // Singer lists use the same converted text, so the prefix "a" finds the converted name.
  EXPECT_EQ(store->ListSingers("男", "a"), std::vector<std::string>{"ab\xEF\xBF\xBD\xEF\xBF\xBD"});
}

// The install folder and KTV.db cannot be written (the usual root-owned /opt/vocari run by a
// user): the catalogue opens read-only, searches work, an edit fails as ReadOnly, the file
// stays as it was. Both journal modes: a WAL file there has no -shm to share.
TEST(ReadOnlyCatalogue, OpensAndReadsWhereNothingCanBeWritten) {
  // Runs once with WAL and once with a rollback journal. Each mode must open without being able to
  // create its side files.
  for (const char* journal : {"WAL", "DELETE"}) {
    SCOPED_TRACE(journal);
    fakes::TempFolder dir;
    const auto db = DemoCatalogue(dir.path(), journal);
    const std::string before = Bytes(db);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder keeps read and execute but loses write, so no journal, WAL or shared-memory file
    // can be created beside KTV.db.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The first lambda makes the folder read-only in a child's private mount, and the second runs
    // the checks there. The child returns an empty string on success or the first problem found,
    // and outcome.skipped is set when the mount cannot be made.
    const auto outcome =
        InChildWithMounts([&] { return testing_mounts::MakeReadOnly(dir.path()); },
                          [&]() -> std::string {
                            try {
                              auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
                              const auto row = store->FindByCode("12345");
                              if (!row) return "no song 12345";
                              if (store->FindByLanguageAndCount("國語", 2).empty()) return "the search found nothing";
                              try {
                                store->UpdateField("12345", EditableField::Lang, "台語");
                                return "the edit was reported as written";
                              } catch (const CatalogueError& e) {
                                if (e.problem() != CatalogueProblem::ReadOnly)
                                  return std::string("edit failed as: ") + e.what();
                              }
                              return store->FindByCode("12345")->lang == row->lang ? "" : "the row changed";
                            } catch (const std::exception& e) {
                              return std::string("failed: ") + e.what();
                            }
                          });
    // Write permission is restored before a possible skip, because GTEST_SKIP returns from the
    // test and the temporary folder must still be deletable.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    if (outcome.skipped) GTEST_SKIP() << "cannot make a read-only folder here: " << outcome.text;
    EXPECT_EQ(outcome.text, "");
    EXPECT_EQ(Bytes(db), before);
  }
}

// On a full disk the catalogue cannot be set up for writing: it opens read-only instead of
// being reported as missing.
TEST(FullDisk, TheCatalogueOpensReadOnly) {
  for (const char* journal : {"WAL", "DELETE"}) {
    SCOPED_TRACE(journal);
    fakes::TempFolder dir;
    const auto disk = dir / "disk";
    fs::create_directory(disk);
    // The small disk is 2 << 20 bytes, 2 MiB, mounted in the child over the disk folder.
    const auto outcome = InChildWithMounts([&] { return testing_mounts::MountSmallDisk(disk, 2 << 20); },
                                           [&]() -> std::string {
                                             try {
                                               // The catalogue is written before the disk is
                                               // filled, so it exists whole.
                                               const auto db = DemoCatalogue(disk, journal);
                                               // Fill the disk.
                                               std::ofstream filler(disk / "filler", std::ios::binary);
                                               const std::string block(4096, 'x');
                                               // Writes 4096-byte blocks until a write fails, which
                                               // leaves no free space.
                                               while (filler.write(block.data(), block.size())) {
                                               }
                                               // Opening must still succeed rather than report the
                                               // catalogue as missing.
                                               auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
                                               if (!store->FindByCode("12345")) return "no song 12345";
                                               // Any CatalogueError is accepted here. The test
                                               // requires only that the edit is not reported as
                                               // written.
                                               try {
                                                 store->UpdateField("12345", EditableField::Lang, "台語");
                                                 return "the edit was reported as written";
                                               } catch (const CatalogueError&) {
                                               }
                                               return "";
                                             } catch (const std::exception& e) {
                                               return std::string("failed: ") + e.what();
                                             }
                                           });
    if (outcome.skipped) GTEST_SKIP() << "cannot mount a small disk here: " << outcome.text;
    EXPECT_EQ(outcome.text, "");
  }
}

// Another program holds the catalogue (BEGIN EXCLUSIVE) until the parent lets it go.
class Holder {
 public:
  // The ready pipe carries one byte from child to parent: y when BEGIN EXCLUSIVE succeeded, n
  // otherwise. The release pipe carries nothing. The child blocks reading it until the parent
  // closes its write end.
  explicit Holder(const fs::path& db) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // The child closes its copy of the release write end. Otherwise its own read would never see
      // end-of-file and it would never exit.
      close(release[1]);
      sqlite3* handle = nullptr;
      sqlite3_open(db.c_str(), &handle);
      const char ok = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char c;
      (void)!read(release[0], &c, 1);  // until the parent closes its end
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    (void)!read(ready[0], &ok, 1);
    close(ready[0]);
    locked = ok == 'y';
  }
  // Closing the release end lets the child's read return, and waitpid reaps it. Once this
  // finishes, the lock is gone.
  ~Holder() {
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  bool locked = false;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST(LockedCatalogue, AnEditFailsAsLockedAndTheScreenKeepsTheOldValue) {
  fakes::TempFolder dir;
  const auto db = DemoCatalogue(dir.path());
  fakes::FormFixture fx;
  fx.form->Form_Load();
  // The form is loaded first, then its catalogue part is bound to a store on the demo file.
  fx.form->catalogue.Bind(sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing));
  auto& cat = fx.form->catalogue;
  cat.TxtSongCode = "12345";
  // Searching by code fills the form's key fields, with TxtSongKey6 holding the language. The
  // current song code and name are then set for the edit to use.
  cat.CmdSearchKey_Click();
  fx.form->CurrentSongCode = "12345";
  fx.form->CurrentSongName = fx.form->TxtSongKey2;
  const std::string lang = fx.form->TxtSongKey6;
  ASSERT_EQ(lang, "國語");

  {
    Holder holder(db);
    ASSERT_TRUE(holder.locked);
    cat.ChangeSongLang();  // step 0: 台語
    // The failed edit shows the song name and a notice that the catalogue is in use. The language
    // field keeps its old value.
    EXPECT_EQ(fx.form->LblTitle.text(), fx.form->CurrentSongName + " 無法改台語 - 歌庫使用中");
    EXPECT_EQ(fx.form->TxtSongKey6, lang);
    const auto log = fakes::TempFolder::read(fx.form->errors.path());
    // The error log names the failing procedure and carries SQLite's "database is locked" message.
    EXPECT_NE(log.find("程序名稱 - ChangeSongLang\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("database is locked"), std::string::npos) << log;
  }
  // The holder has left its scope and been reaped by now, and the row still has the old language.
  EXPECT_EQ(cat.store()->FindByCode("12345")->lang, lang) << "nothing was written";

  // Released: the next edit goes through.
  cat.LangStep = 0;
  cat.ChangeSongLang();
  EXPECT_EQ(fx.form->LblTitle.text(), fx.form->CurrentSongName + " 改台語");
  EXPECT_EQ(fx.form->TxtSongKey6, "台語");
  EXPECT_EQ(cat.store()->FindByCode("12345")->lang, "台語");
}

}  // namespace
}  // namespace vocari
