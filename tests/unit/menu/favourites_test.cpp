// The favourites bar over a playing song (the B key, or 最愛 on the function panel) and the
// category picker of 我的最愛.
#include "menu_fixture.h"

namespace vocari::menu {
namespace {

using Codes = std::vector<std::string>;

// Typing 10001 queues it. The fixture then stops Timer1keycode and replaces the first queue path,
// so a test can choose the file's extension, and sets the current code and name by hand.
struct FavouritesFixture : MenuFixture {
  // 10001 想念你的笑 is queued and counts as the song playing (it has no file to load).
  explicit FavouritesFixture(std::string path = "/songs/10001.mpg") {
    type("10001");
    f().Timer1keycode.set_Enabled(false);
    f().queue.LstSongPath.at(0) = std::move(path);
    f().CurrentSongCode = "10001";
    f().CurrentSongName = "想念你的笑";
  }
  // Dereferences the lookup, so 10001 must stay in the catalogue.
  std::string stored() { return store().FindByCode("10001")->love_song; }
};

// B opens the bar on 99, and Enter stores 99 at once, shows the added message and closes the bar.
// EnterBlocked, set by the typed number, is still set afterwards.
TEST(FavouritesBar, OpensOnTheHighlightedNinetyNineAndEnterStoresItAtOnce) {
  FavouritesFixture fx;
  ASSERT_TRUE(fx.f().EnterBlocked) << "the typed number blocks Enter for the menus";
  fx.press("B");
  EXPECT_EQ(fx.state(), State::LoveBar);
  EXPECT_TRUE(fx.f().LoveBarOpen);
  EXPECT_TRUE(fx.f().CaptionLoveMenu.Visible());
  EXPECT_EQ(fx.m().highlighted_item(), "99");
  EXPECT_EQ(fx.m().love_bar.LoveSaveCategory, "99");
  fx.press("Enter");
  EXPECT_EQ(fx.stored(), "99");
  EXPECT_EQ(fx.f().LblTitle.text(), "【加入最愛】 想念你的笑");
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_FALSE(fx.f().LoveBarOpen);
  EXPECT_FALSE(fx.f().CaptionLoveMenu.Visible());
  EXPECT_TRUE(fx.f().EnterBlocked);

  // The key again: open, then closed by the same key.
  fx.keys({"B", "Right", "Right"});
  // Two Rights from 99 pass 1 and reach 2, following the bar's order 99, 1, 2, 3, 4, 0.
  EXPECT_EQ(fx.m().love_bar.LoveSaveCategory, "2");
  fx.press("B");
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_FALSE(fx.f().LoveBarOpen);
  fx.press("B");
  // A reopened bar starts on 99 again, not on the 2 left behind.
  EXPECT_EQ(fx.m().love_bar.LoveSaveCategory, "99") << "each opening starts on 99";
}

// 10001 starts in category 1. Left from 99 wraps to 0, which removes it. MDBFindLove must then
// find it in none of the five categories.
TEST(FavouritesBar, RemovingStoresZeroAndTheSongLeavesEveryCategory) {
  FavouritesFixture fx;
  ASSERT_EQ(fx.stored(), "1");
  fx.keys({"B", "Left", "Enter"});
  EXPECT_EQ(fx.stored(), "0");
  EXPECT_EQ(fx.f().LblTitle.text(), "【移除最愛】 想念你的笑");
  EXPECT_TRUE(fx.f().Timer2keycode.running()) << "the message hides by itself";
  fx.f().lblTitleMenu.set_Visible(true);
  for (const char* category : {"99", "1", "2", "3", "4"}) {
    fx.m().LoveListCategory = category;
    fx.m().MDBFindLove();
    for (const auto& code : fx.list_codes()) EXPECT_NE(code, "10001") << category;
  }
}

// The bar refuses to open with nothing queued, and for a .WaV path, so the extension test ignores
// case.
TEST(FavouritesBar, NeedsAQueuedSongThatIsNoWaveFile) {
  MenuFixture empty;
  empty.press("B");
  EXPECT_EQ(empty.state(), State::Closed);
  EXPECT_FALSE(empty.f().LoveBarOpen);

  FavouritesFixture wav("/songs/10001.WaV");
  wav.press("B");
  EXPECT_EQ(wav.state(), State::Closed);
  EXPECT_FALSE(wav.f().CaptionLoveMenu.Visible());
}

// Up, Up from 語系點歌 wraps to 功能選項. Enter opens the function panel, and Left from 立體 wraps to 最愛,
// which opens the bar and closes the panel and its titles.
TEST(FavouritesBar, OpensFromTheFunctionPanelAndClosesTheMenus) {
  FavouritesFixture fx;
  fx.keys({"Ctrl+A", "Up", "Up", "Enter", "Left", "Enter"});  // 功能選項, then 最愛
  EXPECT_EQ(fx.state(), State::LoveBar);
  EXPECT_FALSE(fx.f().LblOnOffBack.Visible());
  EXPECT_FALSE(fx.f().lblTitleMenu.Visible());
  fx.keys({"Right", "Right", "Enter"});
  EXPECT_EQ(fx.stored(), "2");
  fx.press("Ctrl+A");  // the top menu opens on 功能選項, where it was left
  ASSERT_EQ(fx.m().top_index(), 4);
  fx.keys({"Enter", "Left", "Enter"});
  EXPECT_EQ(fx.state(), State::LoveBar) << "最愛 always opens the bar";
}

// A refused write leaves the stored 1 unchanged, puts the reason in the title, and logs
// SaveMyLove. Writes are switched back on before the read-back.
TEST(FavouritesBar, AFailedWriteIsReportedAndLoggedNotAnnounced) {
  FavouritesFixture fx;
  fx.store().fail_writes = true;
  fx.store().write_problem = CatalogueProblem::ReadOnly;
  fx.keys({"B", "Enter"});
  fx.store().fail_writes = false;
  EXPECT_EQ(fx.stored(), "1");
  EXPECT_EQ(fx.f().LblTitle.text(), "【無法加入最愛】 想念你的笑 - 歌庫唯讀");
  EXPECT_NE(fx.log().find("SaveMyLove"), std::string::npos);
}

// Down ×3 reaches 我的最愛. The picker shows one row of five cells, shown as 99, 01 to 04, but picking
// 01 sets the category to "1".
TEST(LovePicker, ListsTheFiveCategoriesAndZeroOneListsWhatTheBarStoresAsOne) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Down", "Down", "Down", "Enter"});
  ASSERT_EQ(fx.state(), State::LovePicker);
  const Picker& p = fx.m().FrmLoveSong;
  ASSERT_TRUE(p.Visible());
  EXPECT_EQ(p.filled(), 5u);
  EXPECT_EQ(p.rows(), 1u);
  Codes cells;
  for (std::size_t c = 0; c < p.columns(); ++c) cells.push_back(p.cell(0, c));
  EXPECT_EQ(cells, (Codes{"99", "01", "02", "03", "04"}));
  EXPECT_EQ(p.Zoom().text(), "99");
  fx.keys({"Right", "Enter"});
  EXPECT_EQ(fx.m().LoveListCategory, "1");
  EXPECT_EQ(fx.state(), State::LoveList);
  // The category is matched as exact text: 20001 stores "01", so the "1" category does not find
  // it.
  EXPECT_EQ(fx.list_codes(), (Codes{"10001"})) << "20001 holds the text 01 and is not listed";
  EXPECT_EQ(fx.f().lblTitleMenu2.text(), "歌曲");

  // Esc rebuilds the picker on 99, so Left wraps from 99, and Enter lists 10002, the one song
  // stored as 99.
  fx.keys({"Esc", "Left", "Enter"});  // back on the picker, built anew on 99
  EXPECT_EQ(fx.m().LoveListCategory, "99");
  EXPECT_EQ(fx.list_codes(), (Codes{"10002"}));
}

}  // namespace
}  // namespace vocari::menu
