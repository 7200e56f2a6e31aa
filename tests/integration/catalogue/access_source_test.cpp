// Access files from the outside world ($VOCARI_FIXTURES/access): none has a table KTV,
// so each must be refused with a clear reason; their tables must still read cleanly.
#include "platform/sqlite/access_source.h"

#include <gtest/gtest.h>

#include "catalogue/text.h"
#include "fakes/temp_folder.h"

namespace vocari {
namespace {

using catalogue::ImportError;

// Collects every entry of $VOCARI_FIXTURES/access and returns an empty list when the variable is
// unset. Because the error_code overload is used, a missing or unreadable access folder also gives
// an empty list instead of throwing, and each test that uses the list then skips.
std::vector<std::filesystem::path> AccessFixtures() {
  std::vector<std::filesystem::path> files;
  const char* root = std::getenv("VOCARI_FIXTURES");
  if (root == nullptr) return files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / "access", ec)) {
    files.push_back(e.path());
  }
  // Directory iteration order is unspecified, so sorting makes the files, and any failures, come
  // in the same order on every run.
  std::sort(files.begin(), files.end());
  return files;
}

// Every fixture must be refused with an ImportError. A file that opens without throwing is
// recorded as a failure, and the loop goes on to the next file.
TEST(AccessCatalogue, RealFilesWithoutKtvTableAreRefusedByName) {
  const auto files = AccessFixtures();
  if (files.empty()) GTEST_SKIP() << "no Access fixtures in $VOCARI_FIXTURES/access";
  for (const auto& file : files) {
    try {
      sqlite::OpenAccessCatalogue(file);
      ADD_FAILURE() << file << " was accepted";
    } catch (const ImportError& e) {
      const std::string message = e.what();
      // rfind(prefix, 0) == 0 is a starts-with test. The message must begin with the file's own
      // path and then the fixed "no table KTV" wording, whatever the listing after it holds.
      EXPECT_EQ(message.rfind(file.string() + ": no table KTV (the file holds: ", 0), 0u) << message;
      // The refusal must fit on one line, so a caller can print it as a single error line.
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

// Opens each fixture with the low-level reader, not the catalogue opener, so the tables of a file
// without KTV can still be read to the end.
TEST(AccessCatalogue, RealFilesReadCompletelyAsUtf8) {
  const auto files = AccessFixtures();
  if (files.empty()) GTEST_SKIP() << "no Access fixtures in $VOCARI_FIXTURES/access";
  std::size_t tables_read = 0;
  for (const auto& file : files) {
    sqlite::AccessFile access(file);
    for (const auto& name : access.TableNames()) {
      auto table = access.OpenTable(name);
      ASSERT_NE(table, nullptr) << file << " " << name;
      std::vector<std::optional<std::string>> values;
      std::size_t rows = 0;
      // Next refills the same vector for each row. Only present values are checked for UTF-8, so
      // empty optionals pass as they are.
      while (table->Next(values)) {
        ++rows;
        ASSERT_EQ(values.size(), table->ColumnNames().size());
        for (const auto& v : values) {
          if (v) {
            EXPECT_TRUE(catalogue::IsValidUtf8(*v)) << file << " " << name;
          }
        }
      }
      // The count of rows actually read must equal the count the file declares for the table, so
      // no row is dropped or repeated.
      EXPECT_EQ(rows, table->DeclaredRows()) << file << " " << name;
      ++tables_read;
    }
    // An unknown table name yields nullptr rather than an exception.
    EXPECT_EQ(access.OpenTable("no such table"), nullptr);
  }
  // Guards against fixtures that hold no tables at all, which would let the loop above pass
  // without checking anything.
  EXPECT_GT(tables_read, 0u);
}

TEST(AccessCatalogue, OtherFilesAreNotAccessDatabases) {
  fakes::TempFolder dir;
  // Each case pairs a file with the text its refusal must contain. The fake.mdb contents are built
  // with an explicit length of 20 because the literal holds NUL bytes, which would otherwise end
  // the string early.
  const struct {
    std::filesystem::path file;
    const char* reason;
  } cases[] = {
      {dir.write("songs.csv", "KtvCode,KtvName\n00001,a\n"), "not an Access database"},
      {dir.write("empty.mdb", ""), "not an Access database (file too short)"},
      {dir.write("fake.mdb", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(5000, '\xFF')), ""},
      {dir / "absent.mdb", "no such file"},
      {dir.path(), "not a file"},
  };
  for (const auto& c : cases) {
    try {
      sqlite::OpenAccessCatalogue(c.file);
      ADD_FAILURE() << c.file << " was accepted";
    } catch (const ImportError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(c.file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace vocari
