// The category searches on a real SQLite catalogue: the list comes out in ICU's stroke
// order for Traditional Chinese, and the demo's five-character Mandarin list is walked with
// the keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/sample_catalogues.h"
#include "catalogue/text.h"
#include "fakes/form_fixture.h"
#include "fakes/temp_folder.h"
#include "platform/sqlite/catalogue_files.h"
#include "platform/sqlite/sqlite_catalogue_store.h"
#include "util/collation.h"

namespace vocari::menu {
namespace {

catalogue::SongRecord Row(std::string code, std::string title) {
  catalogue::SongRecord r;
  r.code = std::move(code);
  // num holds CharCount of the title as decimal text; the demo test below picks its five-character
  // list with num == "5".
  r.num = std::to_string(catalogue::CharCount(title));
  r.title = std::move(title);
  r.singer = "歌手";
  r.sex = "男";
  r.lang = "國語";
  r.channel = "左";
  r.path = "/songs/x.mpg";
  r.love_song = "0";
  r.note = "ㄅ";
  return r;
}

struct SqliteMenus : fakes::FormFixture {
  // The rows are imported into a fresh catalogue file in this fixture's folder, and the form is
  // loaded. That file is then opened as Existing and bound, so the searches run against exactly
  // the imported rows.
  explicit SqliteMenus(const std::vector<catalogue::SongRecord>& rows) {
    const auto db = sqlite::CatalogueDbPath(folder.path());
    catalogue::VectorRowSource source(rows);
    sqlite::ImportIntoCatalogue(db, source, {});
    form->Form_Load();
    loop.WaitSeconds(1);
    form->catalogue.Bind(sqlite::OpenSqliteCatalogue(db, sqlite::OpenMode::Existing));
  }
  // Column 1 of each grid row, from top to bottom, is the order the menu shows.
  std::vector<std::string> titles() {
    std::vector<std::string> t;
    const auto& g = form->catalogue.MSFlexGrid1;
    for (std::size_t r = 0; r < g.rows(); ++r) t.push_back(g.text(r, 1));
    return t;
  }
  fakes::TempFolder folder;
};

TEST(StrokeOrderOnSqlite, TitlesComeInIcuStrokeOrder) {
  // One to twelve strokes in the first character, stored in no particular order.
  const std::vector<std::string> by_strokes = {"一天", "丁香", "川流", "王子", "田園", "安心",
                                               "李花", "林間", "春風", "海浪", "雪夜", "雲海"};
  std::vector<catalogue::SongRecord> rows;
  for (std::size_t i = 0; i < by_strokes.size(); ++i) {
    // 7 and 12 share no factor, so k visits every index exactly once: i = 0, 1, 2, 3 give k = 0,
    // 7, 2, 9. The codes run from 20000 to 20011.
    const std::size_t k = (i * 7) % by_strokes.size();  // a shuffle
    rows.push_back(Row(std::to_string(20000 + i), by_strokes[k]));
  }
  SqliteMenus fx(rows);
  auto collator = util::MakeStrokeOrderCollator();
  EXPECT_NE(collator->Locale().find("zh"), std::string::npos) << collator->Locale();

  // All twelve titles are Mandarin with two characters, so this search returns every row.
  fx.form->lblTitleMenu.set_Caption("國語");
  fx.form->menus.TxtFindLang2 = "2";
  fx.form->menus.MDBFind();
  EXPECT_EQ(fx.titles(), by_strokes);

  std::vector<std::string> icu = by_strokes;
  std::sort(icu.begin(), icu.end(),
            [&](const std::string& a, const std::string& b) { return collator->SortKey(a) < collator->SortKey(b); });
  // The hand-written order and the collator's sort-key order must both match the grid, which also
  // proves they agree with each other.
  EXPECT_EQ(fx.titles(), icu);
}

TEST(StrokeOrderOnSqlite, TheDemoFiveCharacterMandarinListPagesAndPicks) {
  fakes::TempFolder install;
  const auto demo = catalogue::DemoCatalogue(install.path());
  SqliteMenus fx(demo);
  auto& f = *fx.form;
  auto key = [&](int vk, int mods = 0) {
    // Each key is followed by DoEvents, so the menu state has moved on before the next key.
    fx.key(vk, mods);
    fx.loop.DoEvents();
  };
  key('A', 2);  // Ctrl+A
  key(0x0D);    // Enter: 語系點歌
  key(0x27);    // Right: 國語
  key(0x0D);    // Enter: 5字部
  key(0x0D);    // Enter: the list
  ASSERT_EQ(f.menus.state(), State::WordList);

  std::vector<catalogue::SongRecord> five;
  for (const auto& r : demo)
    if (r.lang == "國語" && r.num == "5") five.push_back(r);
  auto collator = util::MakeStrokeOrderCollator();
  // The expected list is built independently of the menu: titles are sorted by collation key, and
  // ties go to the code, so equal titles have a fixed order.
  std::stable_sort(five.begin(), five.end(), [&](const auto& a, const auto& b) {
    const auto ka = collator->SortKey(a.title), kb = collator->SortKey(b.title);
    return ka != kb ? ka < kb : a.code < b.code;
  });
  // More than 30 rows leave room for two pages of paging.
  ASSERT_GT(five.size(), 30u);
  std::vector<std::string> expected;
  for (const auto& r : five) expected.push_back(r.title);
  EXPECT_EQ(fx.titles(), expected);
  // Captions are numbered differently from rows: at the start, caption 7 shows row 2; after two
  // Page Downs, caption 5 shows row 10.
  EXPECT_EQ(f.CaptionSongNane(7).text(), five[2].title);

  key(0x22);  // Page Down
  key(0x22);
  EXPECT_EQ(f.catalogue.MSFlexGrid1.current_row(), 10);
  EXPECT_EQ(f.CaptionSongNane(5).text(), five[10].title);
  // Enter queues the current row's code, keeps row 10 selected and restores the full list.
  key(0x0D);
  EXPECT_EQ(f.queue.LstSong, (std::vector<std::string>{five[10].code}));
  EXPECT_EQ(f.catalogue.MSFlexGrid1.current_row(), 10);
  EXPECT_EQ(fx.titles(), expected) << "the list is back whole after the pick";
}

}  // namespace
}  // namespace vocari::menu
