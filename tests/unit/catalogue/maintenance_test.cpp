/*
 * Tests maintenance tasks over a FakeCatalogueStore. A file written by ExportCsv must read back
 * through ImportRows unchanged, and ComputeStats must count songs by category. FindMissingFiles
 * must ask a file check about each set path and list the songs whose file it does not find.
 */
#include "catalogue/maintenance.h"

#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/csv_source.h"
#include "catalogue/import.h"
#include "fakes/fake_catalogue_store.h"

namespace vocari::catalogue {
namespace {

using fakes::FakeCatalogueStore;

// A row whose every field holds quotes, separators and non-ASCII text.
SongRecord Awkward(std::string code) {
  SongRecord r;
  // Each field starts with its column name, so a shifted column would break the comparison. The
  // code is set afterwards.
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    r.field(i) = std::string(kColumnNames[i]) + " '單引號' \"雙引號\", 逗號;\r\n換行 ㄅ😀";
  }
  r.code = std::move(code);
  return r;
}

TEST(ExportCsv, ReadsBackAsTheSameCatalogue) {
  FakeCatalogueStore original({Awkward("1'0\"1"), Awkward("00002")});
  std::ostringstream out;
  EXPECT_EQ(ExportCsv(original, out), 2u);
  // rfind at position 0 checks that the output opens with this header, ended by CRLF.
  EXPECT_EQ(out.str().rfind("KtvCode,KtvName,Singer,KtvChannel,Sex,Lang,Num,KtvPath,LoveSong,KtvNote\r\n", 0), 0u);

  FakeCatalogueStore copy;
  CsvRowSource source(out.str(), "export.csv", CsvEncoding::Auto);
  const auto report = ImportRows(copy, source, {});
  EXPECT_TRUE(report.skipped.empty());
  EXPECT_TRUE(report.notes.empty());
  // The quoted code and the commas, semicolons, line breaks and emoji in every field survive the
  // round trip.
  EXPECT_EQ(copy.rows(), original.rows());
}

TEST(CatalogueStats, CountsByCategory) {
  SongRecord a, b, c;
  a.code = "1", a.lang = "國語", a.sex = "男唱", a.love_song = "99", a.path = "/x", a.channel = "左";
  // A blank path counts as none, so without_path is 2. Groups use the first non-blank character of
  // Sex, so 男唱 and " 男" both count as 男.
  b.code = "2", b.lang = "國語", b.sex = " 男", b.love_song = "0", b.path = " ", b.channel = "右";
  c.code = "3", c.lang = "台語", c.sex = "團體", c.love_song = "", c.path = "", c.channel = "左";
  FakeCatalogueStore store({a, b, c});
  const auto stats = ComputeStats(store);
  EXPECT_EQ(stats.songs, 3);
  EXPECT_EQ(stats.without_path, 2);
  EXPECT_EQ(stats.by_language, (std::map<std::string, std::int64_t>{{"國語", 2}, {"台語", 1}}));
  EXPECT_EQ(stats.by_group, (std::map<std::string, std::int64_t>{{"男", 2}, {"團", 1}}));
  // Love-song values "0" and empty are left out of the favourites.
  EXPECT_EQ(stats.by_favourites, (std::map<std::string, std::int64_t>{{"99", 1}}));
  EXPECT_EQ(stats.by_channel, (std::map<std::string, std::int64_t>{{"左", 2}, {"右", 1}}));
}

TEST(FindMissingFiles, ListsOnlySetPathsWithoutAFile) {
  SongRecord here, gone, relative, none;
  here.code = "1", here.path = "/media/here.mpg";
  gone.code = "2", gone.path = "/media/gone.mpg";
  relative.code = "3", relative.path = "SONGS/3.mpg";
  none.code = "4";
  FakeCatalogueStore store({here, gone, relative, none});
  std::vector<std::filesystem::path> asked;
  const auto missing = FindMissingFiles(store, "/opt/vocari", [&](const std::filesystem::path& p) {
    asked.push_back(p);
    return p == "/media/here.mpg";
  });
  // Only set paths are asked about, in store order. The relative one is joined to the base
  // directory, and song 4, with no path, is never asked about.
  EXPECT_EQ(asked,
            (std::vector<std::filesystem::path>{"/media/here.mpg", "/media/gone.mpg", "/opt/vocari/SONGS/3.mpg"}));
  ASSERT_EQ(missing.size(), 2u);
  EXPECT_EQ(missing[0].song.code, "2");
  EXPECT_EQ(missing[1].resolved, "/opt/vocari/SONGS/3.mpg");
}

}  // namespace
}  // namespace vocari::catalogue
