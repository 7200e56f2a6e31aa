// The popup menu, its mouse entry points and the About box.
#include "input/popup_menu.h"

#include <gtest/gtest.h>

#include <map>

#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

// Finds an entry's position in popup_entries() by a linear search on its name. An unknown name
// records a non-fatal failure and returns 0, so the test goes on, but against the first entry.
std::size_t index_of(std::string_view name) {
  const auto entries = popup_entries();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return i;
  ADD_FAILURE() << name;
  return 0;
}

// Turns entry names into screen points through entry_rect and sends mouse events through on_input,
// so these tests take the same input route a real pointer would.
struct PopupFixture : JukeboxFixture {
  PopupMenu& popup() { return f().input.popup; }
  // Uses the midpoint of the entry's rectangle with integer halving, so a rectangle at x 10 and
  // 101 wide gives x 60.
  std::pair<int, int> centre(std::string_view name) {
    const Rect r = popup().entry_rect(index_of(name));
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void move_to(std::string_view name) {
    const auto [x, y] = centre(name);
    f().on_input(mouse(InputEvent::Type::MouseMove, x, y));
  }
  void click_on(std::string_view name) {
    const auto [x, y] = centre(name);
    f().on_input(mouse(InputEvent::Type::Click, x, y));
  }
  // The default point is 300,200. With no Picture1 set by the test, the later tests show it lands
  // on the video.
  void right_click(int x = 300, int y = 200) { f().on_input(mouse(InputEvent::Type::RightClick, x, y)); }
  void keys_down(int n) {
    for (int i = 0; i < n; ++i) press("Down");
  }
};

// Each Item entry must run exactly one operation, the one paired with it in the table, and must
// close the menu afterwards. Separators and submenus are skipped.
TEST(PopupMenu, EveryItemRunsItsOperation) {
  // clang-format off
  const std::map<std::string_view, std::string_view> expected = {
      {"mnuVocari", "mnuVocari_Click"}, {"mnuREADME", "mnuREADME_Click"}, {"mnuUpdate", "mnuUpdate_Click"},
      {"mnuScreenScale", "NextScreenRatio"}, {"mnuPlay", "PausePlay"}, {"mnuNext", "KeyDelSong"},
      {"mnuAutoSong", "MICSong"}, {"mnuNoSong", "SoundOK"}, {"mnuRecordSound", "RecordSound"},
      {"mnuChangeSong", "ChangeSong"}, {"mnuRepeatPlay", "RepeatSong"}, {"mnuRndOnOFF", "RndSong"},
      {"mnuSlow", "Slow"}, {"mnuKeySound", "SoundKey"}, {"mnuLockSong", "ChangeF1"},
      {"mnuChangeMDBLeftRight", "ChangeSongMDB"}, {"munVolumeAdd", "VolumeUp"}, {"mnuVolumeSub", "VolumeDown"},
      {"mnuMute", "VolumeMute"}, {"mnuPitchAdd", "KeyUp"}, {"mnuPitchSub", "KeyDown"},
      {"mnuPitchNormal", "KeyNormal"}, {"mnuBoyPitch", "BoyKey"}, {"mnuGirlPitch", "GirlKey"},
      {"mnuBoyGril", "TuneBoyGirl"}, {"mnuFastPlay", "FastSpeed"}, {"mnuSlowPlay", "SlowSpeed"},
      {"mnuNormalPlay", "NormalSpeed"}, {"mnu3DFiHi", "HIFI3DOn"}, {"mnuTrueBass", "TrueBass"},
      {"mnuEcho", "ChangeEcho"}, {"mnuAmp", "ToggleVolume"}, {"mnuMp3", "Mp3Song"}, {"mnuExit", "mnuExit_Click"},
  };
  // clang-format on
  PopupFixture fx;
  // Each wired handler captures its own operation name by value and the fixture by reference, so a
  // run records which operation fired.
  for (const auto& [item, op] : expected)
    fx.f().input.operations.wire(*op_named(op), [&fx, op] { fx.calls.emplace_back(op); });
  std::size_t items = 0;
  for (std::size_t i = 0; i < popup_entries().size(); ++i) {
    const PopupEntry& e = popup_entries()[i];
    if (e.kind != PopupEntry::Kind::Item) continue;
    ++items;
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(expected.count(e.name));
    // Cleared for each item, so the comparison below sees only the calls from this Run.
    fx.calls.clear();
    // The menu is opened before Run so the test can show that running an item closes it.
    fx.popup().Popup(10, 10);
    fx.popup().Run(i);
    EXPECT_EQ(fx.calls, (std::vector<std::string>{std::string(expected.at(e.name))}));
    EXPECT_FALSE(fx.popup().Visible());
  }
  // Together with the ASSERT above, this ties the table to the menu: every item is in the table,
  // and the count matches its 34 pairs.
  EXPECT_EQ(items, expected.size());
}

// Checks the menu's shape. There are 49 entries: 9 separators, 6 submenus, and so 49 − 9 − 6 = 34
// items, matching the table in the test above. 19 entries sit at top level.
TEST(PopupMenu, CaptionsSeparatorsAndSubmenusAreThoseListed) {
  const auto entries = popup_entries();
  ASSERT_EQ(entries.size(), 49u);
  int separators = 0, submenus = 0, top = 0;
  for (const PopupEntry& e : entries) {
    separators += e.kind == PopupEntry::Kind::Separator;
    submenus += e.kind == PopupEntry::Kind::Submenu;
    // An entry with a negative parent counts as top level. Each bool adds 0 or 1.
    top += e.parent < 0;
    if (e.kind == PopupEntry::Kind::Separator) {
      EXPECT_EQ(e.caption, "-");
    }
  }
  EXPECT_EQ(separators, 9);
  EXPECT_EQ(submenus, 6);
  EXPECT_EQ(top, 19);
  EXPECT_EQ(entries[index_of("mnuNext")].caption, "下首(刪歌)  D");
  // Captions are compared exactly, including the trailing space after 音量大小.
  EXPECT_EQ(entries[index_of("mnuchangeSound")].caption, "音量大小 ");
  EXPECT_EQ(entries[index_of("mnuAmp")].caption, "擴大歌聲 Alt_F11");
  // parent holds the index of another entry in the same list, here the submenu that holds 升調.
  EXPECT_EQ(entries[index_of("mnuPitchAdd")].parent, static_cast<int>(index_of("mnuPitchControl")));
  EXPECT_EQ(entries.back().name, "mnuExit");
}

// A screen width, and the MouseParkY expected after a right click on the video at that width.
struct ParkCase {
  int width;
  int park;
};

// The three listed widths each set their own park row. At 1280 the 123 stored beforehand must
// survive. On each run the pointer is warped to x 0 on that row, clipped to the video's width, and
// the menu opens at x 0.
TEST(PopupMenu, ARightClickOnTheVideoParksClipsAndOpensThere) {
  for (const ParkCase c : {ParkCase{640, 478}, ParkCase{800, 598}, ParkCase{1024, 766}, ParkCase{1280, 123}}) {
    SCOPED_TRACE(c.width);
    PopupFixture fx;
    fx.f().settings.sWidth = static_cast<std::int16_t>(c.width);
    fx.f().MouseParkY = 123;
    fx.f().CaptionGoodBye.set_Visible(true);
    // Cleared so only the calls made by the right click are compared, in their order.
    fx.fake.screen.calls.clear();
    fx.right_click(100, 100);
    EXPECT_EQ(fx.f().MouseParkY, c.park) << "other widths keep the row";
    EXPECT_FALSE(fx.f().CaptionGoodBye.Visible());
    EXPECT_EQ(fx.fake.screen.calls,
              (std::vector<std::string>{"release_cursor", "warp_cursor(0," + std::to_string(c.park) + ")",
                                        "clip_cursor", "show_cursor"}));
    ASSERT_TRUE(fx.fake.screen.clip.has_value());
    EXPECT_EQ(fx.fake.screen.clip->w, fx.f().Picture1.w);
    EXPECT_TRUE(fx.popup().Visible());
    EXPECT_EQ(fx.popup().area().x, 0);
    // Closed without a choice: unclipped, the pointer shows.
    fx.press("Esc");
    EXPECT_FALSE(fx.popup().Visible());
    EXPECT_FALSE(fx.fake.screen.clip.has_value());
    EXPECT_TRUE(fx.fake.screen.cursor_visible);
  }
}

// With the video starting at row 100, the point 300,50 is off it. So there is no warp and no clip,
// and the menu opens at the pointer.
TEST(PopupMenu, ARightClickBesideTheVideoOpensAtThePointer) {
  PopupFixture fx;
  fx.f().Picture1 = {0, 100, 800, 400};
  fx.fake.screen.calls.clear();
  fx.right_click(300, 50);
  EXPECT_EQ(fx.fake.screen.calls, (std::vector<std::string>{"release_cursor", "show_cursor"}));
  EXPECT_EQ(fx.popup().area().x, 300);
  EXPECT_EQ(fx.popup().area().y, 50);
  // At y 590 there is no room below, so the menu's bottom edge must end exactly on the pointer.
  fx.right_click(300, 590);
  EXPECT_EQ(fx.popup().area().y + fx.popup().area().h, 590) << "no room below: it opens upwards";
}

// Hovering a submenu entry opens it, and hovering its item highlights it. The frame must then draw
// the submenu bar and the item in 0xFFFFFF, and a click runs KeyUp and closes everything.
TEST(PopupMenu, HoverOpensASubmenuAndAClickRunsItsItem) {
  PopupFixture fx;
  fx.record({"KeyUp"});
  fx.right_click();
  fx.move_to("mnuPitchControl");
  EXPECT_EQ(fx.popup().open_submenu(), static_cast<int>(index_of("mnuPitchControl")));
  fx.move_to("mnuPitchAdd");
  EXPECT_EQ(fx.popup().sub_highlighted(), static_cast<int>(index_of("mnuPitchAdd")));
  // Drawn: the highlighted item in white on the bar, the submenu beside the menu.
  const DrawList frame = fx.f().compose_frame();
  bool bar = false, item = false;
  for (const CaptionDraw& c : frame.captions) {
    bar |= c.name == "mnuPopup.subbar";
    item |= c.name == "mnuPopup.mnuPitchAdd" && c.text == "升調 F5" && c.in_color == 0xFFFFFF;
  }
  EXPECT_TRUE(bar && item);
  // The submenu may overlap the menu's right edge by at most 2 pixels.
  EXPECT_GE(fx.popup().submenu_area().x, fx.popup().area().x + fx.popup().area().w - 2);
  fx.click_on("mnuPitchAdd");
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"KeyUp"}));
  EXPECT_FALSE(fx.popup().Visible());
}

// Keys go to the open menu. Down skips separators, Right enters the submenu on its first item, Up
// wraps to its last item, and Enter runs it.
TEST(PopupMenu, TheArrowKeysAndEnterWorkWhileItIsOpen) {
  PopupFixture fx;
  // MenuDown is recorded only to prove the Down presses never reached the song menus; the expected
  // calls hold VolumeMute alone.
  fx.record({"VolumeMute", "MenuDown"});
  fx.right_click();
  fx.keys_down(6);  // 版本簡介, 操作說明, 線上更新, 一般控制, 開關切換, 音量大小: separators skipped
  EXPECT_EQ(fx.popup().highlighted(), static_cast<int>(index_of("mnuchangeSound")));
  fx.press("Right");
  EXPECT_EQ(fx.popup().sub_highlighted(), static_cast<int>(index_of("munVolumeAdd")));
  fx.press("Up");  // wraps to the last item of the submenu
  EXPECT_EQ(fx.popup().sub_highlighted(), static_cast<int>(index_of("mnuMute")));
  fx.press("Enter");
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"VolumeMute"})) << "the menu's Down never reached the hotkeys";
  EXPECT_FALSE(fx.popup().Visible());
}

// A click or double click outside the open menu only closes the menu. The top menu stays open, and
// Frame1, the keypad, does not appear.
TEST(PopupMenu, AClickOutsideClosesItAndDoesNothingElse) {
  PopupFixture fx;
  fx.press("Ctrl+A");
  ASSERT_TRUE(fx.f().TopMenuOpen);
  fx.right_click(100, 100);
  fx.f().on_input(mouse(InputEvent::Type::Click, 700, 550));
  EXPECT_FALSE(fx.popup().Visible());
  EXPECT_TRUE(fx.f().TopMenuOpen) << "the click did not reach the video";
  fx.right_click(100, 100);
  fx.f().on_input(mouse(InputEvent::Type::DblClick, 700, 550));
  EXPECT_FALSE(fx.f().Frame1.Visible()) << "no keypad from a double click while the menu shows";
}

// With no popup showing, a single click on the video closes the top menu, and a second click finds
// nothing to close.
TEST(PopupMenu, ASingleClickOnTheVideoClosesTheSongMenus) {
  PopupFixture fx;
  fx.press("Ctrl+A");
  ASSERT_TRUE(fx.f().TopMenuOpen);
  fx.f().on_input(mouse(InputEvent::Type::Click, 20, 580));
  EXPECT_FALSE(fx.f().TopMenuOpen);
  fx.f().on_input(mouse(InputEvent::Type::Click, 20, 580));  // nothing open: nothing changes
  EXPECT_FALSE(fx.f().TopMenuOpen);
}

// The two document items open their targets through the shell. The about item shows the version,
// and a click on its link opens the site and closes the box.
TEST(PopupMenu, TheDocumentItemsAndTheAboutBox) {
  PopupFixture fx;
  fx.fake.shell.calls.clear();
  fx.popup().Popup(0, 0);
  fx.popup().Run(index_of("mnuREADME"));
  fx.popup().Popup(0, 0);
  fx.popup().Run(index_of("mnuUpdate"));
  EXPECT_EQ(fx.fake.shell.calls, (std::vector<std::string>{"OpenDocument(readme.htm)", "OpenDocument(vocari.org)"}));
  fx.popup().Popup(0, 0);
  fx.popup().Run(index_of("mnuVocari"));
  const AboutBox& about = fx.f().input.about;
  ASSERT_TRUE(about.Visible());
  EXPECT_EQ(about.version.text(), std::string("版本 ") + ProgramVersion());
  EXPECT_NE(std::string(ProgramVersion()), "unknown");
  // The link's Left and Top are in twips; dividing by kTwipsPerPixel gives pixels, and the +20 and
  // +5 put the click inside the link.
  const int t = osd::kTwipsPerPixel;
  fx.f().on_input(mouse(InputEvent::Type::Click, about.link.Left() / t + 20, about.link.Top() / t + 5));
  EXPECT_FALSE(about.Visible());
  EXPECT_EQ(fx.fake.shell.calls.back(), "OpenDocument(vocari.org)");
}

}  // namespace
}  // namespace vocari::input
