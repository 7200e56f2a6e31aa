// The vocari-catalogue tool, run as a user would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "catalogue/sample_catalogues.h"
#include "fakes/temp_folder.h"
#include "integration/catalogue/raw_sqlite.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

// The build folder: $VOCARI_BINARY_DIR, else the one this test program was built in.
std::filesystem::path BinaryDir() {
  // The fallback reads /proc/self/exe, which works only on Linux, and takes the grandparent of the
  // test binary. On failure the path is empty, and the tool lookup then misses and skips.
  if (const char* bin = std::getenv("VOCARI_BINARY_DIR")) return bin;
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path();
}

// exit_code is -1 when the tool did not exit normally, for example when it was killed by a signal.
struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

class CatalogueTool : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = BinaryDir() / "vocari-catalogue";
    if (!std::filesystem::exists(tool_)) GTEST_SKIP() << "vocari-catalogue is not built";
  }

  // Runs the tool through the shell against this test's folder. Paths are single-quoted, and args
  // is inserted as given, so callers quote their own paths. The output files are deleted
  // afterwards so the folder holds only what the tool itself wrote.
  ToolRun Tool(const std::string& args) {
    const auto out = dir_ / "stdout.txt";
    const auto err = dir_ / "stderr.txt";
    const std::string command = "'" + tool_.string() + "' --install-folder '" + dir_.path().string() + "' " + args +
                                " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, fakes::TempFolder::read(out),
                fakes::TempFolder::read(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
  }

  std::filesystem::path tool_;
  fakes::TempFolder dir_;
};

TEST_F(CatalogueTool, ImportsCsvAndExportsItBack) {
  // The CSV uses CRLF line ends and quotes only the title containing quotes and a comma. The later
  // export must reproduce these bytes exactly.
  const std::string csv =
      "KtvCode,KtvName,Singer,KtvChannel,Sex,Lang,Num,KtvPath,LoveSong,KtvNote\r\n"
      "00001,星空,林雅婷,左,女,國語,2,,99,ㄒ\r\n"
      "00002,\"Say \"\"Hi\"\", O'Neil\",Kate O'Brien,右,女,英語,16,/songs/2.mpg,0,S\r\n";
  const auto source = dir_.write("in.csv", csv + "00002,again,x,左,男,國語,5,,0,A\r\nbroken,row\r\n");
  auto run = Tool("import '" + source.string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Rows are numbered with the header as row 1. So "4 rows read" counts data rows, the repeated
  // 00002 is row 4 (first at 3), and the two-field row is row 5.
  EXPECT_NE(run.out.find("4 rows read: 2 added, 0 replaced, 2 skipped"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("skipped row 4: duplicate code 00002 (first at 3)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("skipped row 5: malformed row: 2 fields where the header has 10"), std::string::npos);

  run = Tool("export '" + (dir_ / "out.csv").string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Export writes the header, CRLF line ends and quoting exactly as the original, without the
  // skipped rows.
  EXPECT_EQ(fakes::TempFolder::read(dir_ / "out.csv"), csv);

  run = Tool("stats");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Only 00001 has an empty path, so one song is counted without a file.
  EXPECT_NE(run.out.find("songs: 2\nwithout a file: 1\n"), std::string::npos) << run.out;

  run = Tool("check");
  // check exits 1 when a listed song file is missing. Here that is /songs/2.mpg, which does not
  // exist.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "00002\tSay \"Hi\", O'Neil\t/songs/2.mpg\n1 song file(s) missing\n");
}

TEST_F(CatalogueTool, RefusesBadSourcesInOneLineAndWritesNothing) {
  // The sources are a CSV without a header, a non-Access .mdb and an absent path, plus a real
  // Access file without KTV when fixtures exist.
  std::vector<std::filesystem::path> sources = {dir_.write("noheader.csv", "00001,a,b\n"),
                                                dir_.write("fake.mdb", "not really Access"), dir_ / "absent.csv"};
  if (const char* fixtures = std::getenv("VOCARI_FIXTURES")) {
    const auto real = std::filesystem::path(fixtures) / "access" / "jackcess_testV1997.mdb";
    if (std::filesystem::exists(real)) sources.push_back(real);
  }
  for (const auto& source : sources) {
    const auto run = Tool("import '" + source.string() + "'");
    EXPECT_NE(run.exit_code, 0) << source;
    EXPECT_EQ(run.err.rfind("vocari-catalogue: " + source.string() + ": ", 0), 0u) << run.err;
    // Each refusal is one stderr line prefixed with the tool name and the path, and no KTV.db is
    // created.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(sqlite::CatalogueDbPath(dir_.path()))) << source;
  }
}

TEST_F(CatalogueTool, GeneratesTheDemoCatalogue) {
  ASSERT_EQ(Tool("generate-demo").exit_code, 0);
  auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(dir_.path()), sqlite::OpenMode::Existing);
  std::vector<SongRecord> rows;
  store->ForEachRow([&](const SongRecord& r) { rows.push_back(r); });
  EXPECT_EQ(rows, catalogue::DemoCatalogue(dir_.path()));
}

// A catalogue another tool left with song numbers listed twice: export, stats and check work
// on it; check lists the repeats; check --repair keeps the first row of each number.
TEST_F(CatalogueTool, ChecksExportsAndRepairsACatalogueWithRepeatedNumbers) {
  const auto db = sqlite::CatalogueDbPath(dir_.path());
  // A raw table without any uniqueness rule, holding 00001 and 00002 twice each, at rows 3 and 5.
  testing_sqlite::Exec(
      db,
      "CREATE TABLE KTV (KtvCode TEXT, KtvName TEXT, Singer TEXT, KtvChannel TEXT, Sex TEXT, Lang TEXT, Num TEXT, "
      "KtvPath TEXT, LoveSong TEXT, KtvNote TEXT);"
      "INSERT INTO KTV VALUES ('00001','A','a','左','男','國語','1','','0','ㄅ'),"
      "('00002','B','b','左','男','國語','1','','0','ㄅ'),('00001','C','c','左','男','國語','1','','0','ㄅ'),"
      "('00003','D','d','左','男','國語','1','','0','ㄅ'),('00002','E','e','左','男','國語','1','','0','ㄅ');");
  auto run = Tool("export -");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Export still works on it: 6 lines, the header plus all 5 rows, repeats included.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 6) << run.out;
  run = Tool("stats");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("songs: 5\n"), std::string::npos) << run.out;

  run = Tool("check");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(run.out,
            "repeated number at row 3: 00001\tC\tc (first at row 1)\n"
            "repeated number at row 5: 00002\tE\te (first at row 2)\n"
            "2 row(s) repeat a song number (check --repair keeps the first of each)\n"
            "0 song file(s) missing\n");
  const auto csv = dir_.write("more.csv", "KtvCode,KtvName\n00009,new\n");
  run = Tool("import '" + csv.string() + "'");
  // Import is refused with exit 1 while repeats exist, and the message names the repair command.
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("2 row(s) repeat a song number; run \"vocari-catalogue check --repair\" first"),
            std::string::npos)
      << run.err;

  // Repair keeps the first row of each number and removes rows 3 and 5, leaving 00001, 00002,
  // 00003 in their original order.
  run = Tool("check --repair");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "removed row 3: 00001\tC\tc (the number is kept at row 1)\n"
            "removed row 5: 00002\tE\te (the number is kept at row 2)\n"
            "2 row(s) with a repeated song number removed\n"
            "0 song file(s) missing\n");
  run = Tool("export -");
  EXPECT_EQ(run.out,
            "KtvCode,KtvName,Singer,KtvChannel,Sex,Lang,Num,KtvPath,LoveSong,KtvNote\r\n"
            "00001,A,a,左,男,國語,1,,0,ㄅ\r\n00002,B,b,左,男,國語,1,,0,ㄅ\r\n00003,D,d,左,男,國語,1,,0,ㄅ\r\n");
  EXPECT_EQ(Tool("check").exit_code, 0);
  // The numbers are unique again, and the catalogue takes imports.
  run = Tool("import '" + csv.string() + "'");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("1 rows read: 1 added"), std::string::npos) << run.out;
}

// A catalogue copied in raw from a Big5 system reads as UTF-8, but its searches compare the
// stored bytes: check --repair stores the text as UTF-8, and then the language search finds it.
TEST_F(CatalogueTool, RepairStoresBig5TextAsUtf8) {
  const auto db = sqlite::CatalogueDbPath(dir_.path());
  // The hex literals store raw bytes that are not UTF-8 as text in the title and Lang fields.
  // Those are the 2 fields the repair later reports.
  testing_sqlite::Exec(db,
                       "CREATE TABLE KTV (KtvCode TEXT, KtvName TEXT, Singer TEXT, KtvChannel TEXT, Sex TEXT, "
                       "Lang TEXT, Num TEXT, KtvPath TEXT, LoveSong TEXT, KtvNote TEXT);"
                       "INSERT INTO KTV VALUES ('00001', CAST(X'AC50AAC5' AS TEXT), 'a', '左', '男', "
                       "CAST(X'B0EABB79' AS TEXT), '2', '', '0', 'ㄒ');");
  auto language_search = [&] {
    auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
    return store->FindByLanguageAndCount("國語", 2).size();
  };
  // Before the repair, the search compares stored bytes against UTF-8 text and finds nothing.
  EXPECT_EQ(language_search(), 0u) << "the stored Big5 bytes do not match";
  const auto run = Tool("check --repair");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "2 text field(s) that were not UTF-8 rewritten as UTF-8\n0 song file(s) missing\n");
  EXPECT_EQ(language_search(), 1u);
  auto store = sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing);
  EXPECT_EQ(store->FindByCode("00001")->title, "星空");
}

// Text fields longer than an Access text field are cut, with a warning naming the row.
TEST_F(CatalogueTool, ImportCutsLongFieldsWithAWarning) {
  std::string title;
  for (int i = 0; i < 1000; ++i) title += "長";
  const auto csv = dir_.write("long.csv", "KtvCode,KtvName\n00001,short\n00002," + title + "\n");
  const auto run = Tool("import '" + csv.string() + "'");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Row 3 is the second data row, since the header counts as row 1.
  EXPECT_NE(run.out.find("warning row 3: KtvName cut to 255 characters (was 1000)\n"), std::string::npos) << run.out;
  auto store = sqlite::OpenSqliteCatalogue(sqlite::CatalogueDbPath(dir_.path()), sqlite::OpenMode::Existing);
  EXPECT_EQ(store->FindByCode("00002")->title.size(), 255u * 3);
}

// The demo install folder the build assembles carries its catalogue.
TEST(DemoInstallFolder, HasTheDemoCatalogue) {
  const auto demo = BinaryDir() / "demo";
  // Skips when the build did not assemble the demo folder. Otherwise its catalogue must equal
  // DemoCatalogue computed for that folder.
  if (!std::filesystem::exists(demo / "KTV.db")) GTEST_SKIP() << "the demo folder is not built";
  auto store = sqlite::OpenSqliteCatalogue(demo / "KTV.db", sqlite::OpenMode::Existing);
  std::vector<SongRecord> rows;
  store->ForEachRow([&](const SongRecord& r) { rows.push_back(r); });
  EXPECT_EQ(rows, catalogue::DemoCatalogue(demo));
}

}  // namespace
}  // namespace vocari
