// The menu states: every forward step with Enter and every step back with Esc, Ctrl+A, and
// what each state shows.
#include <set>

#include "menu_fixture.h"

namespace vocari::menu {
namespace {

// The panels and windows on screen, by the captions and windows that show them.
std::set<std::string> Shown(MenuFixture& fx) {
  // Names each visible panel once its background and its first and last captions all show, for
  // example lblopt1 and lblopt6 for the top menu.
  Form1& f = fx.f();
  std::set<std::string> s;
  if (f.imgselect.Visible() && f.lblopt1.Visible() && f.lblopt6.Visible()) s.insert("top");
  if (f.LblLangBack.Visible() && f.LblLang(0).Visible() && f.LblLang(7).Visible()) s.insert("languages");
  if (f.LblWord(0).Visible() && f.LblWord(10).Visible()) s.insert("words");
  if (f.CaptionSexBack.Visible() && f.CaptionSex(3).Visible()) s.insert("groups");
  if (f.LblOnOffBack.Visible() && f.LblOnOff(11).Visible()) s.insert("functions");
  if (f.CaptionLoveMenu.Visible() && f.CaptionLOVE99back.Visible()) s.insert("bar");
  if (f.CaptionSongNane(5).Visible()) s.insert("page");
  if (f.lblTitleMenu.Visible() && f.lblTitleMenu2.Visible()) s.insert("titles");
  // Pickers are named by their own name(), so a View lists frmSinger, FrmSinger2, frmPhonSong or
  // FrmLoveSong.
  for (const Picker* p :
       {static_cast<const Picker*>(&fx.m().frmSinger), static_cast<const Picker*>(&fx.m().FrmSinger2),
        static_cast<const Picker*>(&fx.m().frmPhonSong), static_cast<const Picker*>(&fx.m().FrmLoveSong)})
    if (p->Visible()) s.insert(p->name());
  // A middle caption that shows while no panel is recorded is reported as stray, so half-hidden
  // panels fail the comparison.
  if (fx.m().frmExitMSG.Visible()) s.insert("exit");
  // Any stray menu caption left visible.
  for (const osd::Caption* c : {&f.lblopt3, &f.LblLang(4), &f.LblWord(5), &f.CaptionSex(1), &f.LblOnOff(6)})
    if (c->Visible() && !s.count("top") && !s.count("languages") && !s.count("words") && !s.count("groups") &&
        !s.count("functions"))
      s.insert("stray " + c->name());
  return s;
}

// Expected menu state and visible set. The two title texts are compared only when "titles" is in
// the set.
struct View {
  State state;
  std::set<std::string> shown;
  std::string title{}, title2{};  // checked when the titles show
};

// Also requires TopMenuOpen to be set exactly when the state is TopMenu.
void Expect(MenuFixture& fx, const View& v, const std::string& where) {
  EXPECT_EQ(StateName(fx.state()), std::string(StateName(v.state))) << where;
  EXPECT_EQ(Shown(fx), v.shown) << where;
  if (v.shown.count("titles")) {
    EXPECT_EQ(fx.f().lblTitleMenu.text(), v.title) << where;
    EXPECT_EQ(fx.f().lblTitleMenu2.text(), v.title2) << where;
  }
  EXPECT_EQ(fx.f().TopMenuOpen, v.state == State::TopMenu) << where;
}

// A path of keys from the closed menu, where it leads, and where Esc leads from there.
struct Step {
  // A readable label, the keys pressed from the closed menu, and the views expected after them and
  // after one Esc.
  const char* name;
  std::vector<const char*> keys;
  View forward;
  View back;
};

// Built once and kept static. The top menu's six items wrap, so Up from 語系點歌 reaches 退出操作, then
// 功能選項, then 我的最愛. Esc from the exit dialog closes everything, while other steps go back one
// level.
const std::vector<Step>& Steps() {
  static const std::vector<Step> steps = {
      {"top menu", {"Ctrl+A"}, {State::TopMenu, {"top"}}, {State::Closed, {}}},
      {"language panel", {"Ctrl+A", "Enter"}, {State::LanguagePanel, {"languages"}}, {State::TopMenu, {"top"}}},
      {"word-count panel",
       {"Ctrl+A", "Enter", "Right", "Enter"},
       {State::WordPanel, {"words", "titles"}, "國語", "5字部"},
       {State::LanguagePanel, {"languages"}}},
      {"word-count list",
       {"Ctrl+A", "Enter", "Right", "Enter", "Enter"},
       {State::WordList, {"page", "titles"}, "國語", "5字部"},
       {State::WordPanel, {"words", "titles"}, "國語", "5字部"}},
      {"singer groups",
       {"Ctrl+A", "Down", "Enter"},
       {State::SingerGroupPanel, {"groups", "titles"}, "歌星", "男星"},
       {State::TopMenu, {"top"}}},
      {"surname picker",
       {"Ctrl+A", "Down", "Enter", "Right", "Enter"},
       {State::SurnamePicker, {"frmSinger", "titles"}, "姓氏", "女星"},
       {State::SingerGroupPanel, {"groups", "titles"}, "歌星", "男星"}},
      {"singer picker",
       {"Ctrl+A", "Down", "Enter", "Right", "Enter", "Enter"},
       {State::SingerPicker, {"FrmSinger2", "titles"}, "歌手", "女星"},
       {State::SurnamePicker, {"frmSinger", "titles"}, "姓氏", "女星"}},
      {"phonetic picker",
       {"Ctrl+A", "Down", "Down", "Enter"},
       {State::PhoneticPicker, {"frmPhonSong", "titles"}, "拼音", "點歌"},
       {State::TopMenu, {"top"}}},
      {"favourites picker",
       {"Ctrl+A", "Up", "Up", "Up", "Enter"},
       {State::LovePicker, {"FrmLoveSong", "titles"}, "最愛", "類別"},
       {State::TopMenu, {"top"}}},
      {"favourites list",
       {"Ctrl+A", "Up", "Up", "Up", "Enter", "Enter"},
       {State::LoveList, {"page", "titles"}, "最愛", "歌曲"},  // category 99 lists 林間的小路
       {State::LovePicker, {"FrmLoveSong", "titles"}, "最愛", "類別"}},
      {"function panel",
       {"Ctrl+A", "Up", "Up", "Enter"},
       {State::FunctionPanel, {"functions", "titles"}, "功能", "設定"},
       {State::TopMenu, {"top"}}},
      {"exit dialog", {"Ctrl+A", "Up", "Enter"}, {State::ExitDialog, {"exit"}}, {State::Closed, {}}},
  };
  return steps;
}

// Each step gets a fresh fixture, so no highlight or state carries over from the step before.
TEST(MenuStates, EnterWalksForwardAndEscWalksBack) {
  for (const Step& s : Steps()) {
    MenuFixture fx;
    fx.f().TxtSongSum = "1";  // the function panel needs a queued song
    for (const char* k : s.keys) fx.press(k);
    Expect(fx, s.forward, std::string(s.name) + " (forward)");
    fx.press("Esc");
    Expect(fx, s.back, std::string(s.name) + " (back)");
  }
}

// The searches are called directly after setting their inputs. The singer list holds only 王大明's 男
// songs in stroke order (一 before 林), and Esc returns to the surname picker with 男 still set.
TEST(MenuStates, PickerSearchesLeadToTheirListsAndEscBackToThePicker) {
  {
    MenuFixture fx;
    fx.keys({"Ctrl+A", "Down", "Enter", "Enter", "Enter"});
    ASSERT_EQ(fx.state(), State::SingerPicker);
    fx.f().SingerName = "王大明";
    fx.m().MDBSex();
    Expect(fx, {State::SingerList, {"page", "titles"}, "歌手", "男星"}, "singer list");
    EXPECT_EQ(fx.page_titles(), (std::vector<std::string>{"一路向前走", "林間的小路"}));
    fx.press("Esc");
    Expect(fx, {State::SurnamePicker, {"frmSinger", "titles"}, "姓氏", "男星"}, "singer list back");
    EXPECT_EQ(fx.f().SingerSex, "男");
    EXPECT_EQ(fx.m().TxtSexFind, "男");
  }
  {
    MenuFixture fx;
    fx.keys({"Ctrl+A", "Down", "Down", "Enter"});
    fx.f().PhonInitial = "ㄌ";
    fx.m().MDBPhon();
    Expect(fx, {State::PhoneticList, {"page", "titles"}, "拼音", "點歌"}, "phonetic list");
    fx.press("Esc");
    Expect(fx, {State::PhoneticPicker, {"frmPhonSong", "titles"}, "拼音", "點歌"}, "phonetic list back");
    fx.press("Esc");
    Expect(fx, {State::TopMenu, {"top"}}, "phonetic picker back");
  }
  {
    // transition is called directly, without a queued song, and Esc then closes the bar while
    // leaving EnterBlocked set.
    MenuFixture fx;
    fx.m().transition(State::LoveBar);
    Expect(fx, {State::LoveBar, {"bar"}}, "favourites bar");
    EXPECT_TRUE(fx.f().LoveBarOpen);
    fx.press("Esc");
    Expect(fx, {State::Closed, {}}, "favourites bar back");
    EXPECT_FALSE(fx.f().LoveBarOpen);
    EXPECT_TRUE(fx.f().EnterBlocked);
  }
}

// Left, Left from 5 lists 3字部. Esc must reset the panel to 5: the value, the full-width highlight,
// the bar under LblWord(5), and the ten page captions hidden.
TEST(MenuStates, EscInAWordCountListGoesBackToFiveWhateverCountWasListed) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Left", "Left", "Enter"});  // 3字部
  ASSERT_EQ(fx.state(), State::WordList);
  EXPECT_EQ(fx.f().lblTitleMenu2.text(), "3字部");
  fx.press("Esc");
  EXPECT_EQ(fx.state(), State::WordPanel);
  EXPECT_EQ(fx.f().lblTitleMenu2.text(), "5字部");
  EXPECT_EQ(fx.m().TxtFindLang2, "5");
  EXPECT_EQ(fx.m().highlighted_item(), "５");
  EXPECT_EQ(fx.f().LblWord(0).Left(), fx.f().LblWord(5).Left());
  for (std::size_t i = 0; i < 10; ++i) EXPECT_FALSE(fx.f().CaptionSongNane(i).Visible()) << i;
}

// Ctrl+A toggles the top menu, and reopening keeps the highlight on 拼音點歌 with imgselect on
// lblopt3. With Check2 set, Ctrl+A no longer opens it.
TEST(MenuStates, CtrlATwiceKeepsTheHighlightAndThePracticeLoopBlocksIt) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Down", "Down"});
  EXPECT_EQ(fx.m().highlighted_item(), "拼音點歌");
  fx.press("Ctrl+A");
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_FALSE(fx.f().imgselect.Visible());
  fx.press("Ctrl+A");
  EXPECT_EQ(fx.state(), State::TopMenu);
  EXPECT_EQ(fx.m().highlighted_item(), "拼音點歌");
  EXPECT_EQ(fx.f().imgselect.Top(), fx.f().lblopt3.Top());

  fx.press("Ctrl+A");
  fx.f().Check2 = true;
  fx.press("Ctrl+A");
  EXPECT_EQ(fx.state(), State::Closed) << "the practice loop keeps the menu shut";
}

TEST(MenuStates, StartUpEndsWithEverythingClosed) {
  MenuFixture fx;
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_EQ(Shown(fx), std::set<std::string>{});
  EXPECT_FALSE(fx.f().TopMenuOpen);
  EXPECT_EQ(fx.m().SelectedFunction, "立體");
  EXPECT_EQ(fx.f().lblTitleMenu.text(), "");
}

// Right, Right moves the selection from 立體 to 擴音. Reopening the panel resets it to 立體, with its
// bar on LblOnOff(0).
TEST(MenuStates, TheFunctionPanelAlwaysOpensOnTheFirstItem) {
  MenuFixture fx;
  fx.f().TxtSongSum = "1";
  fx.keys({"Ctrl+A", "Up", "Up", "Enter", "Right", "Right"});
  EXPECT_EQ(fx.m().SelectedFunction, "擴音");
  fx.keys({"Esc", "Enter"});
  EXPECT_EQ(fx.state(), State::FunctionPanel);
  EXPECT_EQ(fx.m().SelectedFunction, "立體");
  EXPECT_EQ(fx.m().highlighted_item(), "立體");
  EXPECT_EQ(fx.f().LblOnOffBack.Left(), fx.f().LblOnOff(0).Left());
}

// A digit closes a list entirely and shows in LblTitle2. On a panel it hides only the titles, and
// Esc still goes back a level.
TEST(MenuStates, ATypedDigitClosesAListButLeavesAPanelInPlace) {
  {
    MenuFixture fx;
    fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Enter"});
    ASSERT_EQ(fx.state(), State::WordList);
    fx.press('7');
    EXPECT_EQ(fx.state(), State::Closed);
    EXPECT_EQ(Shown(fx), std::set<std::string>{});
    EXPECT_EQ(fx.f().LblTitle2.text(), "7");
  }
  {
    MenuFixture fx;
    fx.keys({"Ctrl+A", "Enter", "Right", "Enter"});
    fx.press('7');
    EXPECT_EQ(fx.state(), State::WordPanel);
    EXPECT_EQ(Shown(fx), std::set<std::string>{"words"}) << "the titles go, the panel stays";
    fx.press("Esc");
    EXPECT_EQ(fx.state(), State::LanguagePanel);
  }
}

// The dialog records the state beneath it. A single Esc removes the dialog and then closes the top
// menu, ending in Closed.
TEST(MenuStates, TheExitDialogSitsOverTheOpenMenu) {
  MenuFixture fx;
  fx.press("Ctrl+A");
  fx.m().ShowExitDialog();
  EXPECT_EQ(fx.state(), State::ExitDialog);
  EXPECT_EQ(fx.m().beneath(), State::TopMenu);
  EXPECT_TRUE(fx.f().imgselect.Visible());
  fx.press("Esc");  // the dialog goes, then Esc acts on the top menu
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_FALSE(fx.m().frmExitMSG.Visible());
}

}  // namespace
}  // namespace vocari::menu
