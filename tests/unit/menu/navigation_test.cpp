// The arrow keys and Page Up/Down on each panel and list: orders, wrap-arounds, row limits
// and the values the highlights select.
#include <fmt/format.h>

#include "menu_fixture.h"

namespace vocari::menu {
namespace {

// Keys that open a panel, one key pressed repeatedly, and the highlight expected after each press.
struct Walk {
  const char* name;
  std::vector<const char*> open;  // keys that open the panel
  const char* key;
  std::vector<std::string> items;  // highlighted items after each press of key
};

// Each sequence runs past the panel's end to show the wrap. Word counts go 1 to 9, then 多, then
// back to 1, and the panels open on 男唱, 5, 立體 and 語系點歌.
TEST(MenuNavigation, PanelsWrapAroundInTheirOrder) {
  const Walk walks[] = {
      {"top menu down", {"Ctrl+A"}, "Down", {"歌星點歌", "拼音點歌", "我的最愛", "功能選項", "退出操作", "語系點歌"}},
      {"top menu up", {"Ctrl+A"}, "Up", {"退出操作", "功能選項"}},
      {"languages right",
       {"Ctrl+A", "Enter"},
       "Right",
       {"國語", "日語", "英語", "客語", "童謠", "其他", "粵語", "台語"}},
      {"languages left", {"Ctrl+A", "Enter"}, "Left", {"粵語", "其他"}},
      {"word counts right", {"Ctrl+A", "Enter", "Enter"}, "Right", {"６", "７", "８", "９", "多", "１", "２"}},
      {"word counts left", {"Ctrl+A", "Enter", "Enter"}, "Left", {"４", "３", "２", "１", "多"}},
      {"singer groups right", {"Ctrl+A", "Down", "Enter"}, "Right", {"女唱", "合唱", "團體", "男唱"}},
      {"singer groups left", {"Ctrl+A", "Down", "Enter"}, "Left", {"團體"}},
      {"functions right",
       {"Ctrl+A", "Up", "Up", "Enter"},
       "Right",
       {"重音", "擴音", "錄音", "平衡", "消聲", "聲道", "接唱", "迴音", "鎖定", "螢幕", "最愛", "立體"}},
      {"functions left", {"Ctrl+A", "Up", "Up", "Enter"}, "Left", {"最愛", "螢幕"}},
  };
  // Each walk gets a fresh fixture, and TxtSongSum lets the function panel open.
  for (const Walk& w : walks) {
    MenuFixture fx;
    fx.f().TxtSongSum = "1";
    for (const char* k : w.open) fx.press(k);
    for (const auto& expected : w.items) {
      fx.press(w.key);
      EXPECT_EQ(fx.m().highlighted_item(), expected) << w.name;
    }
  }
}

// The language panel opens on 台語, so four Rights reach 客語. Each highlight sets the search value,
// the title and the highlight's position.
TEST(MenuNavigation, HighlightsSitOnTheirItemAndSelectTheirValues) {
  MenuFixture fx;
  Form1& f = fx.f();
  fx.keys({"Ctrl+A", "Enter"});
  for (int i = 0; i < 4; ++i) fx.press("Right");  // 客語, first of the second row
  EXPECT_EQ(f.LblLangBack.Left(), f.LblLang(4).Left());
  EXPECT_EQ(f.LblLangBack.Top(), f.LblLang(4).Top());
  EXPECT_EQ(fx.m().TxtFindLang, "客語");
  EXPECT_EQ(f.lblTitleMenu.text(), "客語");

  fx.keys({"Left", "Left", "Left", "Enter"});  // 國語, word panel
  EXPECT_EQ(f.lblTitleMenu.text(), "國語");
  fx.keys({"Right", "Right", "Right", "Right", "Right"});  // 多
  EXPECT_EQ(fx.m().TxtFindLang2, "多");
  EXPECT_EQ(f.lblTitleMenu2.text(), "多字部");
  fx.press("Right");
  EXPECT_EQ(fx.m().TxtFindLang2, "1");
  EXPECT_EQ(f.lblTitleMenu2.text(), "1字部");
  EXPECT_EQ(f.LblWord(0).Left(), f.LblWord(1).Left());

  struct Group {
    const char* value;
    const char* title2;
  };
  MenuFixture gx;
  gx.keys({"Ctrl+A", "Down", "Enter"});
  // From 男唱, each Right sets the one-character value in both TxtSexFind and SingerSex, and its
  // title.
  for (const Group& g : {Group{"女", "女星"}, Group{"合", "合唱"}, Group{"團", "團體"}, Group{"男", "男星"}}) {
    gx.press("Right");
    EXPECT_EQ(gx.m().TxtSexFind, g.value);
    EXPECT_EQ(gx.f().lblTitleMenu2.text(), g.title2);
    EXPECT_EQ(gx.f().SingerSex, g.value);
  }
}

// The group panel ignores Up, Down and PageDown. The word panel shows no page for PageDown, and
// after Ctrl+A the top menu ignores Left.
TEST(MenuNavigation, UpDownAndPagesDoNothingOnPanelsWithoutThem) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Down", "Enter"});
  fx.keys({"Up", "Down", "PageDown"});
  EXPECT_EQ(fx.m().highlighted_item(), "男唱");
  MenuFixture wx;
  wx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Down", "PageDown"});
  EXPECT_EQ(wx.m().highlighted_item(), "５");
  EXPECT_FALSE(wx.f().CaptionSongNane(5).Visible()) << "no page over the word-count panel";
  wx.keys({"Ctrl+A", "Left"});
  EXPECT_EQ(wx.m().highlighted_item(), "語系點歌") << "the top menu does not react to Left and Right";
}

// ExitChoice runs from 0 to 2 and starts at 1. Extra presses stop at either end instead of
// wrapping.
TEST(MenuNavigation, ExitChoiceStopsAtBothEnds) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Up", "Enter"});
  ASSERT_EQ(fx.state(), State::ExitDialog);
  EXPECT_EQ(fx.f().ExitChoice, 1) << "the dialog opens on 桌面";
  fx.keys({"Left", "Left"});
  EXPECT_EQ(fx.f().ExitChoice, 0);
  fx.keys({"Right", "Right", "Right"});
  EXPECT_EQ(fx.f().ExitChoice, 2);
  fx.press("Left");
  EXPECT_EQ(fx.f().ExitChoice, 1);
}

// From 99, Right goes 1, 2, 3, 4, 0 and wraps to 99, and Left from 99 goes back to 0, where the
// highlight sits on CaptionLOVE99(5).
TEST(MenuNavigation, TheFavouritesBarSelectsWhatItStores) {
  MenuFixture fx;
  fx.m().transition(State::LoveBar);
  EXPECT_EQ(fx.m().highlighted_item(), "99");
  const char* stored[] = {"1", "2", "3", "4", "0", "99"};
  for (const char* s : stored) {
    fx.press("Right");
    EXPECT_EQ(fx.m().love_bar.LoveSaveCategory, s);
  }
  fx.press("Left");
  EXPECT_EQ(fx.m().love_bar.LoveSaveCategory, "0");
  EXPECT_EQ(fx.f().CaptionLOVE99back.Left(), fx.f().CaptionLOVE99(5).Left());
}

// Twelve six-character Mandarin songs, codes 30000..30011, in stroke order by code.
std::vector<catalogue::SongRecord> TwelveSongs() {
  // First characters in stroke order, so the code order 30000 to 30011 is also the list order.
  // Every title has six characters, so all twelve fall in 6字部.
  const char* firsts[] = {"一", "丁", "三", "大", "王", "古", "仲", "何", "林", "春", "海", "雲"};
  std::vector<catalogue::SongRecord> v;
  for (int i = 0; i < 12; ++i)
    v.push_back(M(fmt::format("{:05d}", 30000 + i), std::string(firsts[i]) + "的小小歌曲", "國語"));
  return v;
}

// Up and Down stop at rows 0 and 11. PageDown moves five rows, 1 to 6 and then 6 to 11. A page is
// refused when it cannot move, and the refusal is counted without writing the errors file.
TEST(MenuNavigation, ListRowsMoveWithinTheListAndPagesAreRefusedAtTheEnds) {
  MenuFixture fx(TwelveSongs());
  Form1& f = fx.f();
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Right", "Enter"});  // 國語, 6字部
  ASSERT_EQ(fx.state(), State::WordList);
  ASSERT_EQ(f.catalogue.MSFlexGrid1.rows(), 12u);
  auto row = [&] { return f.catalogue.MSFlexGrid1.current_row(); };

  fx.press("Up");
  EXPECT_EQ(row(), 0) << "Up on the first row stays";
  fx.press("Down");
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(f.CaptionSongNane(5).text(), "丁的小小歌曲");
  EXPECT_EQ(f.catalogue.TxtSongCode, "30001");
  EXPECT_FALSE(f.InsertAllowed);

  fx.press("PageDown");
  EXPECT_EQ(row(), 6);
  EXPECT_EQ(f.CaptionSongNane(5).text(), "仲的小小歌曲");
  // After a page move TxtFindLang holds the current row's song code.
  EXPECT_EQ(fx.m().TxtFindLang, "30006");
  fx.press("PageDown");
  EXPECT_EQ(row(), 11);
  const auto errors_before = std::filesystem::exists(f.errors.path());
  fx.press("PageDown");
  EXPECT_EQ(row(), 11) << "fewer than five rows left: the list does not move";
  EXPECT_EQ(f.CaptionSongNane(5).text(), "雲的小小歌曲");
  EXPECT_EQ(fx.m().refused_pages, 1u);
  EXPECT_EQ(std::filesystem::exists(f.errors.path()), errors_before) << "a refused page is no error";
  fx.press("Down");
  EXPECT_EQ(row(), 11) << "Down on the last row stays";
  // PageUp mirrors PageDown: 11 to 6 to 1, and from row 1 it is refused.
  fx.keys({"PageUp", "PageUp"});
  EXPECT_EQ(row(), 1);
  fx.press("PageUp");
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(fx.m().refused_pages, 2u);
  EXPECT_FALSE(std::filesystem::exists(f.errors.path()));
}

// While the keypad shows, MenuDown leaves the highlight on 語系點歌 and InsertAllowed still set.
TEST(MenuNavigation, NothingMovesWhileTheKeypadIsOpen) {
  MenuFixture fx;
  fx.press("Ctrl+A");
  fx.f().InsertAllowed = true;
  fx.f().Frame1.set_Visible(true);
  fx.m().MenuDown();
  EXPECT_EQ(fx.m().highlighted_item(), "語系點歌");
  EXPECT_TRUE(fx.f().InsertAllowed);
}

}  // namespace
}  // namespace vocari::menu
