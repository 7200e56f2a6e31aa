// Importing into KTV.db: new and existing catalogues, interrupted imports, and the
// one-time import of an Access catalogue at start-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/csv_source.h"
#include "catalogue/sample_catalogues.h"
#include "fakes/temp_folder.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

using catalogue::ImportError;

// Reopens the file with OpenMode::Existing on every call, so the rows come from what is on disk
// and not from a store kept open across an import.
std::vector<SongRecord> AllRows(const std::filesystem::path& db_file) {
  auto store = sqlite::OpenSqliteCatalogue(db_file, sqlite::OpenMode::Existing);
  std::vector<SongRecord> rows;
  store->ForEachRow([&](const SongRecord& r) { rows.push_back(r); });
  return rows;
}

// Returns sorted file names so a test can assert that nothing but KTV.db is left in the folder,
// such as stray temporary or journal files.
std::vector<std::string> FolderEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ImportIntoCatalogue, CsvCreatesThenUpdatesTheCatalogue) {
  fakes::TempFolder dir;
  const auto db = sqlite::CatalogueDbPath(dir.path());
  {
    catalogue::CsvRowSource csv(
        "KtvCode,KtvName,Singer,Lang,Num\n00001,星空,林雅婷,國語,2\n00002,\"Say \"\"Hi\"\"\",O'Brien,英語,8\n", "a.csv",
        catalogue::CsvEncoding::Auto);
    // The first import runs with default options into a folder without KTV.db, which creates the
    // catalogue.
    const auto report = sqlite::ImportIntoCatalogue(db, csv, {});
    EXPECT_TRUE(report.committed);
    EXPECT_EQ(report.rows_added, 2u);
  }
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"KTV.db"});
  {
    // This CSV has only the code and title columns. 00002 already exists and is replaced, and
    // 00003 is new, giving 1 added and 1 replaced.
    catalogue::CsvRowSource csv("KtvCode,KtvName\n00002,改名\n00003,新歌\n", "b.csv", catalogue::CsvEncoding::Auto);
    const auto report = sqlite::ImportIntoCatalogue(db, csv, {});
    EXPECT_EQ(report.rows_added, 1u);
    EXPECT_EQ(report.rows_replaced, 1u);
  }
  // The rows come back in the order 00001, 00002, 00003, so the replaced 00002 keeps its place
  // instead of moving to the end.
  const auto rows = AllRows(db);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].title, "星空");
  EXPECT_EQ(rows[1].title, "改名");
  EXPECT_EQ(rows[1].singer, "");  // a replaced row takes the imported row as a whole
  EXPECT_EQ(rows[2].code, "00003");
}

// The child imports and kills itself partway; the parent checks what is on disk.
void ImportAndDie(const std::filesystem::path& db, std::size_t songs, std::size_t die_at) {
  // Forks so the import can be killed outright. The child runs a replace_all import whose progress
  // callback raises SIGKILL once die_at rows are reached, and no cleanup runs. The parent then
  // sees only what is on disk.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    catalogue::SyntheticRowSource source(songs, 5);
    catalogue::ImportOptions options;
    options.replace_all = true;
    options.progress_every = 100;
    sqlite::ImportIntoCatalogue(db, source, options, [&](std::size_t rows) {
      if (rows >= die_at) raise(SIGKILL);
      return true;
    });
    // _exit skips the atexit handlers and the test framework's teardown in the child. Reaching
    // this line means the import finished, and the parent's check then fails.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import was not interrupted";
}

TEST(ImportIntoCatalogue, InterruptedImportLeavesTheOldCatalogue) {
  fakes::TempFolder dir;
  const auto db = sqlite::CatalogueDbPath(dir.path());
  catalogue::VectorRowSource demo(catalogue::DemoCatalogue(dir.path()));
  sqlite::ImportIntoCatalogue(db, demo, {});
  const auto before = AllRows(db);

  // Kills a 5000-row replace_all import once 3000 rows are reported. The catalogue read afterwards
  // must equal the one from before the import.
  ImportAndDie(db, 5000, 3000);
  EXPECT_EQ(AllRows(db), before);

  // Abandoned from the progress callback: the same.
  catalogue::SyntheticRowSource source(1000, 1);
  // The callback returns false once 600 or more rows are reported. The import then stops, reports
  // committed == false and leaves the old rows in place.
  const auto report = sqlite::ImportIntoCatalogue(db, source, {}, [](std::size_t rows) { return rows < 600; });
  EXPECT_FALSE(report.committed);
  EXPECT_EQ(AllRows(db), before);
}

TEST(ImportIntoCatalogue, InterruptedFirstImportLeavesNoCatalogue) {
  fakes::TempFolder dir;
  const auto db = sqlite::CatalogueDbPath(dir.path());
  // With no catalogue before it, a killed import must not leave a partial KTV.db behind.
  ImportAndDie(db, 5000, 3000);
  EXPECT_FALSE(std::filesystem::exists(db));

  catalogue::SyntheticRowSource source(50, 5);
  // A later full import succeeds in the same folder. The following check shows that whatever the
  // killed import left beside KTV.db has been cleared.
  EXPECT_TRUE(sqlite::ImportIntoCatalogue(db, source, {}).committed);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"KTV.db"});  // leftovers cleared
  EXPECT_EQ(AllRows(db).size(), 50u);
}

TEST(OpenOrImportCatalogue, OpensKtvDbOrReportsNoCatalogue) {
  fakes::TempFolder dir;
  // An empty folder gives no store instead of an error.
  EXPECT_EQ(sqlite::OpenOrImportCatalogue(dir.path()).store, nullptr);

  catalogue::VectorRowSource demo(catalogue::DemoCatalogue(dir.path()));
  sqlite::ImportIntoCatalogue(sqlite::CatalogueDbPath(dir.path()), demo, {});
  // This ktv.mdb is not a valid Access file, yet the open below succeeds because an existing
  // KTV.db is used as it is and no import is attempted.
  dir.write("ktv.mdb", "not looked at while KTV.db exists");
  auto opened = sqlite::OpenOrImportCatalogue(dir.path());
  ASSERT_NE(opened.store, nullptr);
  EXPECT_FALSE(opened.imported.has_value());
  EXPECT_TRUE(opened.store->FindByCode("12345").has_value());
}

TEST(OpenOrImportCatalogue, BadAccessCatalogueIsReportedAndLeftAlone) {
  const char* fixtures = std::getenv("VOCARI_FIXTURES");
  // The path is empty when the variable is unset. The !fixtures test on the next line comes first,
  // so exists() is never relied on for that empty path.
  const auto sample = fixtures ? std::filesystem::path(fixtures) / "access" / "jackcess_testV1997.mdb" : "";
  if (!fixtures || !std::filesystem::exists(sample)) GTEST_SKIP() << "no Access fixtures in $VOCARI_FIXTURES/access";
  fakes::TempFolder dir;
  const std::pair<std::string, std::string> cases[] = {
      {fakes::TempFolder::read(sample), "no table KTV"},
      {"KtvCode,KtvName\n1,a\n", "not an Access database"},
  };
  for (const auto& [bytes, reason] : cases) {
    // The mixed-case name Ktv.Mdb must still be found as the Access catalogue. Each case
    // overwrites the same file in the same folder.
    const auto access = dir.write("Ktv.Mdb", bytes);
    try {
      sqlite::OpenOrImportCatalogue(dir.path());
      ADD_FAILURE() << "imported a file without a KTV table";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(access.string(), 0), 0u) << e.what();
    }
    // After a refusal the folder holds only the source file, with its bytes unchanged, so no
    // KTV.db or partial file is created.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"Ktv.Mdb"});
    EXPECT_EQ(fakes::TempFolder::read(access), bytes);
  }
}

}  // namespace
}  // namespace vocari
