// Lookup by number and the five-line result page.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue_fixture.h"

namespace vocari::catalogue {
namespace {

// The fixture's Song takes code, title, singer and an optional fourth field. 12346 gets an empty
// one and 12347 only blanks, and the test below treats both as listed but without a file.
std::vector<SongRecord> Songs() {
  return {Song("12345", "星空", "林雅婷"), Song("12346", "沒有檔案", "王大明", ""),
          Song("12347", "空白路徑", "王大明", "   ")};
}

TEST(Lookup, FoundSongBecomesTheCurrentRecordWithoutMessage) {
  CatalogueFixture fx(Songs());
  Form1& f = fx.f();
  // The hide timer is switched off first, so the last check shows that a successful lookup leaves
  // it off.
  f.Timer2keycode.set_Enabled(false);
  fx.cat().TxtSongCode = "12345";
  fx.cat().CmdSearchKey_Click();
  EXPECT_EQ(fx.cat().CurrentRecord(),
            (SongRecord{"12345", "星空", "林雅婷", "左", "男", "國語", "2", "/songs/x.mpg", "", ""}));
  EXPECT_EQ(f.TxtSongKey2, "星空");
  EXPECT_FALSE(f.SongNotFound);
  EXPECT_EQ(fx.cat().TxtSongCode, "12345");
  EXPECT_EQ(f.LblTitle.text(), "");
  EXPECT_FALSE(f.Timer2keycode.Enabled());
  // The code is matched with LIKE inside single quotes, and the single match leaves one grid row.
  EXPECT_EQ(fx.cat().MyQuery, "KtvCode LIKE '12345'");
  EXPECT_EQ(fx.cat().MSFlexGrid1.rows(), 1u);
  EXPECT_TRUE(fx.cat().Data1HasRows());
}

TEST(Lookup, ListedWithoutFileKeepsTheNumberAndSaysSo) {
  for (const char* code : {"12346", "12347"}) {
    CatalogueFixture fx(Songs());
    Form1& f = fx.f();
    f.Timer2keycode.set_Enabled(false);
    // A leftover second status text, which the lookup must clear.
    f.LblTitle2.set_Caption("1234");
    fx.cat().TxtSongCode = code;
    fx.cat().CmdSearchKey_Click();
    EXPECT_TRUE(f.SongNotFound) << code;
    EXPECT_TRUE(f.LblTitle.Visible());
    EXPECT_EQ(f.LblTitle.text(), "【歌庫有記錄但硬碟無此歌曲】");
    EXPECT_EQ(f.LblTitle2.text(), "");
    EXPECT_EQ(fx.cat().TxtSongCode, code);
    EXPECT_FALSE(f.Timer2keycode.Enabled()) << "this message does not start the hide timer";
    EXPECT_EQ(f.TxtSongKey1, code);
  }
}

TEST(Lookup, UnknownNumberIsErasedAndTheMessageHidesItself) {
  struct Case {
    const char* name;
    std::string code;
    bool store_fails;
  };
  // An absent code, a code holding a quote and a store that fails to read all end the same way.
  // Each shows the typed code in the not-found message and then erases it.
  const Case cases[] = {
      {"absent", "54321", false},
      {"quote in the text", "12'45", false},
      {"catalogue unreadable", "12345", true},
  };
  for (const auto& c : cases) {
    CatalogueFixture fx(Songs());
    Form1& f = fx.f();
    fx.store().fail_reads = c.store_fails;
    // A previous title and status text, to show that a failed lookup keeps the current record but
    // clears LblTitle2.
    f.TxtSongKey2 = "前一首";
    f.LblTitle2.set_Caption("5432");
    fx.cat().TxtSongCode = c.code;
    fx.cat().CmdSearchKey_Click();
    EXPECT_TRUE(f.SongNotFound) << c.name;
    EXPECT_TRUE(f.LblTitle.Visible()) << c.name;
    EXPECT_EQ(f.LblTitle.text(), "【歌庫無 歌號: " + c.code + " 歌曲】") << c.name;
    EXPECT_EQ(f.LblTitle2.text(), "") << c.name;
    EXPECT_EQ(fx.cat().TxtSongCode, "") << c.name;
    EXPECT_EQ(f.TxtSongKey2, "前一首") << c.name << ": the current record stays";
    EXPECT_FALSE(fx.cat().Data1HasRows()) << c.name;
    EXPECT_TRUE(f.Timer2keycode.Enabled()) << c.name;
    // The message is gone after 2.1 seconds, so the hide interval is no longer than that.
    fx.loop.WaitSeconds(2.1);
    EXPECT_EQ(f.LblTitle.text(), "") << c.name << ": hidden after the hide interval";
    EXPECT_FALSE(std::filesystem::exists(f.errors.path())) << c.name << ": the lookup never writes the log";
  }
}

// A search as the menus run it: rows in, sorted by title, snapshot, first page.
void ListRows(CatalogueFixture& fx, std::vector<SongRecord> rows) {
  fx.cat().SetData1Rows(std::move(rows));
  fx.cat().MSFlexGrid1.SortByTitle();
  // The snapshot is taken after sorting, so the page reads rows in title order. Later grid changes
  // do not reach it.
  fx.cat().SnapshotResultGrid();
  fx.cat().SearchNumMDB();
}

TEST(ResultPage, ThreeResultsFillThreeLinesAndKeysComeBack) {
  CatalogueFixture fx({});
  Form1& f = fx.f();
  ListRows(fx, {Song("00003", "C歌", "安德魯史密斯先生"), Song("00001", "A歌", "林雅婷"),
                Song("00002", "B歌", "Kate O'Brien")});
  EXPECT_TRUE(f.KeyReady);
  // Captions 0–4 are singer lines and 5–9 the matching titles. Singers are cut to four characters,
  // so Kate O'Brien shows Kate and 安德魯史密斯先生 shows 安德魯史.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"林雅婷", "A歌"}, {"Kate", "B歌"}, {"安德魯史", "C歌"}, {"", ""}, {"", ""}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(f.CaptionSongNane(i).text(), lines[i].first) << i;
    EXPECT_EQ(f.CaptionSongNane(i + 5).text(), lines[i].second) << i;
  }
  // The page ends when it reads past the empty row after the results: line 4 is not reached.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(f.CaptionSongNane(i).Visible()) << i;
    EXPECT_TRUE(f.CaptionSongNane(i + 5).Visible()) << i;
  }
  // 800 wide: lines every 50 px from 165 px; singers at 80 px, titles at 300 px (15 twips a pixel).
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.CaptionSongNane(i).Left(), 80 * 15);
    EXPECT_EQ(f.CaptionSongNane(i + 5).Left(), 300 * 15);
    EXPECT_EQ(f.CaptionSongNane(i).Top(), (165 + 50 * static_cast<int>(i)) * 15) << i;
  }
  EXPECT_EQ(f.CaptionSongNane(4).Top(), (165 + 50 * 3) * 15) << "lines after the end share the empty line's top";
  // The first row on the page becomes the current song: its code goes to TxtSongCode and LblTitle,
  // and its title to TxtSongKey2.
  EXPECT_EQ(fx.cat().TxtSongCode, "00001");
  EXPECT_EQ(f.LblTitle.text(), "00001");
  EXPECT_EQ(f.TxtSongKey2, "A歌");
}

TEST(ResultPage, PlacesFollowTheScreenWidth) {
  struct Case {
    int width, spacing, top, singer, title;
  };
  const Case cases[] = {{640, 40, 135, 55, 220}, {800, 50, 165, 80, 300}, {1024, 65, 225, 100, 370}, {720, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    CatalogueFixture fx({}, c.width);
    std::vector<SongRecord> rows;
    // Seven rows titled 歌0 to 歌6, so the five lines hold rows 0 to 4, and caption 9, the fifth
    // title, reads 歌4.
    for (int i = 0; i < 7; ++i) rows.push_back(Song(fmt::format("{:05d}", i), fmt::format("歌{}", i), "歌手"));
    ListRows(fx, rows);
    auto& line2 = fx.f().CaptionSongNane(2);
    EXPECT_EQ(line2.Top(), (c.top + 2 * c.spacing) * 15) << c.width;
    EXPECT_EQ(line2.Left(), c.singer * 15) << c.width;
    EXPECT_EQ(fx.f().CaptionSongNane(7).Left(), c.title * 15) << c.width;
    EXPECT_EQ(fx.f().CaptionSongNane(9).text(), "歌4") << c.width;
  }
}

TEST(ResultPage, PagesFromTheHighlightedRowAndHonoursHideNameList) {
  CatalogueFixture fx({});
  Form1& f = fx.f();
  std::vector<SongRecord> rows;
  for (int i = 0; i < 12; ++i) rows.push_back(Song(fmt::format("{:05d}", i), fmt::format("歌{:02d}", i), "歌手"));
  ListRows(fx, rows);
  f.HideNameList = true;
  fx.cat().MSFlexGrid1.set_current_row(10);
  fx.cat().SearchNumMDB();
  EXPECT_EQ(f.CaptionSongNane(5).text(), "歌10");
  EXPECT_EQ(f.CaptionSongNane(6).text(), "歌11");
  EXPECT_EQ(f.CaptionSongNane(7).text(), "");
  EXPECT_EQ(fx.cat().TxtSongCode, "00010");
  // With HideNameList set, the singer captions stay hidden.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(f.CaptionSongNane(i).Visible()) << i;
  EXPECT_TRUE(f.KeyReady);
}

TEST(ResultPage, DoesNothingWhileKeysAreOffAndAlwaysGivesThemBack) {
  CatalogueFixture fx({});
  Form1& f = fx.f();
  ListRows(fx, {Song("00001", "A", "x"), Song("00002", "B", "y")});
  fx.cat().CloseWordNum();
  // With KeyReady off, ShowResultPage leaves the page empty and the keys stay off.
  f.KeyReady = false;
  fx.cat().ShowResultPage();
  EXPECT_EQ(f.CaptionSongNane(5).text(), "");
  EXPECT_FALSE(f.KeyReady);

  // The grid moved on (a lookup refilled it) while the snapshot is older and shorter: the
  // page ends at once, yet keys must work again.
  f.KeyReady = true;
  fx.cat().SetData1Rows(
      {Song("1", "a", "b"), Song("2", "a", "b"), Song("3", "a", "b"), Song("4", "a", "b"), Song("5", "a", "b")});
  // Row 4 lies past the three-row snapshot, which holds two results plus the empty row.
  fx.cat().MSFlexGrid1.set_current_row(4);
  fx.cat().ShowResultPage();
  EXPECT_TRUE(f.KeyReady);
}

TEST(ResultPage, CloseWordNumClearsThePage) {
  CatalogueFixture fx({});
  Form1& f = fx.f();
  ListRows(fx, {Song("00001", "A", "x")});
  f.LblTitle.set_Visible(false);
  // CloseWordNum empties and hides all ten captions, but clears LblTitle only while it is visible.
  fx.cat().CloseWordNum();
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(f.CaptionSongNane(i).text(), "") << i;
    EXPECT_FALSE(f.CaptionSongNane(i).Visible()) << i;
  }
  EXPECT_EQ(f.LblTitle.text(), "00001") << "a hidden status line keeps its text";
  f.LblTitle.set_Visible(true);
  fx.cat().CloseWordNum();
  EXPECT_EQ(f.LblTitle.text(), "");
}

TEST(ResultPage, EmptyResultShowsNothingAndSetsNoNumber) {
  CatalogueFixture fx({});
  fx.cat().TxtSongCode = "keep";
  // With no rows nothing is shown, and TxtSongCode keeps its earlier value.
  ListRows(fx, {});
  EXPECT_EQ(fx.cat().TxtSongCode, "keep");
  EXPECT_EQ(fx.f().CaptionSongNane(5).text(), "");
}

TEST(ResultGrid, SortsByTitleInCodePointOrderKeepingTies) {
  ResultGrid grid;
  // Sorting compares code points: B (U+0042) comes before b (U+0062), the two b rows keep their
  // input order (1 then 4), and the Chinese titles come last.
  grid.Fill({Song("1", "b", ""), Song("2", "B", ""), Song("3", "國語", ""), Song("4", "b", ""), Song("5", "台語", "")});
  grid.set_current_row(3);
  grid.SortByTitle();
  std::vector<std::string> codes;
  for (std::size_t r = 0; r < grid.rows(); ++r) codes.push_back(grid.text(r, 0));
  EXPECT_EQ(codes, (std::vector<std::string>{"2", "1", "4", "5", "3"}));  // 台 U+53F0 before 國 U+570B
  // current_row keeps its index across the sort instead of following its row. 99 is clamped to the
  // last row, 4, and Clear leaves -1.
  EXPECT_EQ(grid.current_row(), 3);
  grid.set_current_row(99);
  EXPECT_EQ(grid.current_row(), 4);
  grid.Clear();
  EXPECT_EQ(grid.current_row(), -1);
}

TEST(ResultSnapshot, HasOneEmptyRowAndColumnMore) {
  ResultGrid grid;
  grid.Fill({Song("1", "a", "s")});
  ResultSnapshot snap;
  snap.CopyFrom(grid);
  // One row plus the empty row. Column 2 holds the singer, and at() gives no value outside rows
  // 0–1 or columns 0 to kColumnCount.
  EXPECT_EQ(snap.rows(), 2u);
  EXPECT_EQ(snap.cols(), kColumnCount + 1);
  EXPECT_EQ(snap.at(0, 2), "s");
  EXPECT_EQ(snap.at(1, 0), "");
  EXPECT_EQ(snap.at(0, kColumnCount), "");
  EXPECT_FALSE(snap.at(2, 0).has_value());
  EXPECT_FALSE(snap.at(-1, 0).has_value());
  EXPECT_FALSE(snap.at(0, kColumnCount + 1).has_value());
}

TEST(ResultSnapshot, KeepsItsRowsWhenTheGridChangesLater) {
  ResultGrid grid;
  grid.Fill({Song("1", "b", "s1"), Song("2", "a", "s2")});
  ResultSnapshot snap;
  snap.CopyFrom(grid);
  grid.SortByTitle();
  EXPECT_EQ(grid.text(0, 0), "2");
  EXPECT_EQ(snap.at(0, 0), "1");
  EXPECT_EQ(snap.at(1, 1), "a") << "sorting copied the rows the snapshot holds";
  // Refilling the grid leaves the snapshot at three rows, with its own copies intact.
  grid.Fill({Song("9", "z", "s9")});
  EXPECT_EQ(snap.rows(), 3u);
  EXPECT_EQ(snap.at(1, 2), "s2");
}

}  // namespace
}  // namespace vocari::catalogue
