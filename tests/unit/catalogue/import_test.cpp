/*
 * Tests ImportRows, which reads rows from a CsvRowSource or VectorRowSource into a
 * FakeCatalogueStore. It returns a report of rows read, added and replaced, rows skipped with a
 * reason and position, and per-row warnings. The cases cover replacing by code, duplicates, blank
 * codes, fields capped at 255 characters and replace_all. They also cover imports abandoned
 * through the progress callback or failing on write, which must leave the store as it was.
 */
#include "catalogue/import.h"

#include <gtest/gtest.h>

#include "catalogue/csv_source.h"
#include "catalogue/sample_catalogues.h"
#include "catalogue/text.h"
#include "fakes/fake_catalogue_store.h"

namespace vocari::catalogue {
namespace {

using fakes::FakeCatalogueStore;

// Sets only code and title, plus love_song "0", so tests compare just the fields they fill in.
SongRecord Song(std::string code, std::string title) {
  SongRecord r;
  r.code = std::move(code);
  r.title = std::move(title);
  r.love_song = "0";
  return r;
}

TEST(ImportRows, AddsReplacesAndSkipsWithReasons) {
  FakeCatalogueStore store({Song("00001", "old one"), Song("00002", "old two")});
  CsvRowSource source(
      "KtvCode,KtvName\n"
      "00002,new two\n"  // replaces the catalogue's row in place
      "00003,three\n"
      "00003,three again\n"  // duplicate within the file
      ",no code\n"
      "   ,blank code\n"
      "00004,four,extra\n"  // malformed
      "00005,five\n",
      "songs.csv", CsvEncoding::Auto);
  const auto report = ImportRows(store, source, {});
  EXPECT_TRUE(report.committed);
  EXPECT_EQ(report.rows_read, 7u);
  EXPECT_EQ(report.rows_added, 2u);
  EXPECT_EQ(report.rows_replaced, 1u);
  ASSERT_EQ(report.skipped.size(), 4u);
  EXPECT_EQ(report.skipped[0].reason, "duplicate code 00003 (first at 3)");
  EXPECT_EQ(report.skipped[0].position, 4u);
  EXPECT_EQ(report.skipped[1].reason, "no song number (KtvCode is empty)");
  EXPECT_EQ(report.skipped[2].reason, "no song number (KtvCode is empty)");
  EXPECT_EQ(report.skipped[3].reason, "malformed row: 3 fields where the header has 2");

  // Old rows keep their places, the replaced 00002 stays second, and new codes follow in file
  // order.
  const std::vector<std::string> codes_in_order = {"00001", "00002", "00003", "00005"};
  ASSERT_EQ(store.rows().size(), codes_in_order.size());
  for (std::size_t i = 0; i < codes_in_order.size(); ++i) EXPECT_EQ(store.rows()[i].code, codes_in_order[i]);
  EXPECT_EQ(store.rows()[1].title, "new two");
  EXPECT_EQ(store.rows()[2].title, "three");  // the first of the duplicates wins
}

// A title of 100,000 characters is cut to what an Access text field holds, with a warning.
TEST(ImportRows, CapsLongFieldsWithAWarningPerRow) {
  FakeCatalogueStore store;
  std::string long_title;
  for (int i = 0; i < 100000; ++i) long_title += "長";
  SongRecord wide = Song("00002", long_title);
  // 256 is one over the cap, while the third row's 255-character title sits exactly on it. So only
  // row 2 warns, with its two cuts joined by "; ".
  wide.singer = std::string(256, 's');
  VectorRowSource source({Song("00001", "short"), wide, Song("00003", std::string(255, 't'))});
  const auto report = ImportRows(store, source, {});
  EXPECT_TRUE(report.committed);
  EXPECT_EQ(report.rows_added, 3u);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings[0].code, "00002");
  // VectorRowSource numbers its records from 1 with no header line, so the second record is
  // position 2.
  EXPECT_EQ(report.warnings[0].position, 2u);
  EXPECT_EQ(report.warnings[0].warning,
            "KtvName cut to 255 characters (was 100000); Singer cut to 255 characters (was 256)");
  ASSERT_EQ(store.rows().size(), 3u);
  EXPECT_EQ(CharCount(store.rows()[1].title), 255u);
  // Each 長 is three bytes in UTF-8, so 255 characters are 765 bytes.
  EXPECT_EQ(store.rows()[1].title.size(), 255u * 3) << "characters, not bytes";
  EXPECT_EQ(store.rows()[1].singer.size(), 255u);
  EXPECT_EQ(store.rows()[2].title.size(), 255u);
}

TEST(ImportRows, ReplaceEmptiesTheCatalogueFirst) {
  FakeCatalogueStore store({Song("00001", "old")});
  VectorRowSource source({Song("00009", "new")});
  ImportOptions options;
  options.replace_all = true;
  const auto report = ImportRows(store, source, options);
  // With replace_all the old 00001 is gone, and the new row counts as added rather than replaced.
  EXPECT_EQ(report.rows_added, 1u);
  ASSERT_EQ(store.rows().size(), 1u);
  EXPECT_EQ(store.rows()[0].code, "00009");
}

TEST(ImportRows, AbandonedOrFailedImportChangesNothing) {
  const std::vector<SongRecord> before = {Song("00001", "old")};
  {
    FakeCatalogueStore store(before);
    SyntheticRowSource source(1000, 7);
    ImportOptions options;
    options.progress_every = 100;
    std::size_t calls = 0;
    // Progress runs every 100 rows and the callback returns false on its third call, at 300 rows,
    // so the import stops there uncommitted.
    const auto report =
        ImportRows(store, source, options, [&](std::size_t rows) { return ++calls < 3 && rows < 1000; });
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(report.rows_read, 300u);
    EXPECT_EQ(store.rows(), before);
  }
  {
    FakeCatalogueStore store(before);
    store.fail_writes = true;
    SyntheticRowSource source(10, 7);
    // ImportRows passes the write failure on as CatalogueError, and the store still holds its
    // starting rows.
    EXPECT_THROW(ImportRows(store, source, {}), CatalogueError);
    EXPECT_EQ(store.rows(), before);
  }
}

TEST(ImportRows, RefusesTextThatIsNotUtf8) {
  FakeCatalogueStore store;
  auto bad = Song("00001", "ok");
  bad.singer = "\xB0\xEA";  // raw Big5 bytes
  VectorRowSource source({bad, Song("00002", "fine")});
  const auto report = ImportRows(store, source, {});
  // Only the row with the bad singer is skipped, and its reason names the field.
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].reason, "Singer is not valid text");
  EXPECT_EQ(store.rows().size(), 1u);
}

}  // namespace
}  // namespace vocari::catalogue
