// Enter on every menu item that needs no picker window, and picking songs from a list.
#include "menu_fixture.h"

namespace vocari::menu {
namespace {

TEST(MenuSelection, EnterOnALanguageShowsTheWordCountsOnFiveWithNoPageYet) {
  MenuFixture fx;
  Form1& f = fx.f();
  // After Ctrl+A, the first Enter has already set TxtFindLang to 台語, before the word panel opens.
  fx.keys({"Ctrl+A", "Enter"});
  EXPECT_EQ(fx.m().TxtFindLang, "台語");
  fx.keys({"Right", "Enter"});
  EXPECT_EQ(fx.state(), State::WordPanel);
  // The panel highlights the full-width ５, while TxtFindLang2 holds the ASCII "5" that the search
  // reads.
  EXPECT_EQ(fx.m().highlighted_item(), "５");
  EXPECT_EQ(fx.m().TxtFindLang2, "5");
  EXPECT_FALSE(f.CaptionSongNane(5).Visible());
  EXPECT_EQ(f.TxtSongKey1, "10003") << "Data1 holds the five-character songs in stroke order";
  // Enter on the panel shows the first page of the five-character list in stroke order.
  fx.press("Enter");
  EXPECT_EQ(fx.page_titles(),
            (std::vector<std::string>{"一路向前走", "十年的等待", "王子的新衣", "林間的小路", "想念你的笑"}));
  EXPECT_EQ(f.CaptionSongNane(0).text(), "王大明");
  EXPECT_EQ(f.CaptionSongNane(1).text(), "安德魯史") << "singers are cut to four characters";
  EXPECT_EQ(f.catalogue.TxtSongCode, "10003");
  EXPECT_FALSE(f.EnterBlocked);
}

TEST(MenuSelection, PickingASongQueuesItLikeATypedNumberAndKeepsTheRow) {
  MenuFixture fx;
  Form1& f = fx.f();
  // After the list opens on row 0, two Downs put the cursor on row 2, 王子的新衣.
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Enter", "Down", "Down"});
  fx.press("Enter");
  ASSERT_EQ(fx.titles(), (std::vector<std::string>{"王子的新衣"}));
  EXPECT_EQ(f.queue.LstSong, (std::vector<std::string>{"10004"}));
  EXPECT_EQ(fx.state(), State::WordList);
  EXPECT_EQ(f.catalogue.MSFlexGrid1.current_row(), 2) << "the list comes back at the same row";
  EXPECT_EQ(f.catalogue.MSFlexGrid1.rows(), 5u);
  EXPECT_EQ(f.CaptionSongNane(5).text(), "王子的新衣");
  EXPECT_TRUE(f.CaptionSongNane(5).Visible());
  EXPECT_TRUE(f.InsertAllowed);
  EXPECT_FALSE(f.EnterBlocked);
  EXPECT_TRUE(f.KeyReady);
  EXPECT_EQ(f.TxtSongKey2, "王子的新衣") << "the insert key sees the picked song";
  EXPECT_EQ(f.TxtSongKey1, "10004") << "its number too, not the first row's of the list searched again";
  f.Timer1keycode.set_Enabled(false);  // the picked song is not loaded here (it has no file)

  // The same song again is refused as a repeat, and the list stays.
  fx.press("Enter");
  // Lets the loop run for 1.5 seconds before the queue is checked, so anything that Enter
  // scheduled has a chance to act.
  fx.loop.WaitSeconds(1.5);
  EXPECT_EQ(f.queue.LstSong.size(), 1u);
  EXPECT_EQ(f.catalogue.MSFlexGrid1.current_row(), 2);

  // Two more, then Insert moves the last pick to the front of the waiting songs.
  fx.keys({"Down", "Enter", "Up", "Up", "Enter"});
  EXPECT_EQ(f.queue.LstSong, (std::vector<std::string>{"10004", "10002", "10005"}));
  // 10004 stays first, and the last pick, 10005, moves ahead of 10002.
  fx.press("I");
  EXPECT_EQ(f.queue.LstSong, (std::vector<std::string>{"10004", "10005", "10002"}));
}

TEST(MenuSelection, APartlyTypedNumberIsNotGluedToThePick) {
  MenuFixture fx;
  fx.type("12");
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Enter", "Enter"});
  // Only the first row's code, 10003, is queued; the typed 12 is not prefixed to it.
  EXPECT_EQ(fx.f().queue.LstSong, (std::vector<std::string>{"10003"}));
}

TEST(MenuSelection, EnterDoesNothingAfterATypedNumberUntilCtrlA) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter"});
  fx.press('1');
  // The digit typed in the word panel sets EnterBlocked, so this Enter leaves the panel as it is.
  fx.press("Enter");
  EXPECT_EQ(fx.state(), State::WordPanel);
  EXPECT_TRUE(fx.f().EnterBlocked);
}

TEST(MenuSelection, TheFunctionPanelNeedsAQueuedSongAndRunsEachSwitch) {
  {
    MenuFixture fx;
    fx.keys({"Ctrl+A", "Up", "Up", "Enter"});
    EXPECT_EQ(fx.state(), State::Closed);
    EXPECT_EQ(fx.f().LblTitle.text(), "請先點歌!!");
    EXPECT_TRUE(fx.f().LblTitle.Visible());
    EXPECT_TRUE(fx.f().Timer2keycode.Enabled());
  }
  const char* ops[] = {"HIFI3DOn",      "TrueBass", "ToggleVolume", "RecordSound", "SoundOK",        "Mp3Song",
                       "ChangeSongMDB", "MICSong",  "ChangeEcho",   "ChangeF1",    "NextScreenRatio"};
  MenuFixture fx;
  // The eleven switch names are recorded so that each Enter can be checked against the last entry
  // of calls.
  fx.record({"HIFI3DOn", "TrueBass", "ToggleVolume", "RecordSound", "SoundOK", "Mp3Song", "ChangeSongMDB", "MICSong",
             "ChangeEcho", "ChangeF1", "NextScreenRatio"});
  // A nonzero TxtSongSum lets the panel open, unlike the first block, where it closes with a
  // message.
  fx.f().TxtSongSum = "1";
  fx.keys({"Ctrl+A", "Up", "Up", "Enter"});
  for (const char* op : ops) {
    fx.press("Enter");
    EXPECT_EQ(fx.calls.back(), op);
    EXPECT_EQ(fx.state(), State::FunctionPanel) << "the panel stays open after " << op;
    fx.press("Right");
  }
  EXPECT_EQ(fx.calls.size(), 11u);
  // The eleventh Right moves the highlight past the last switch onto 最愛.
  EXPECT_EQ(fx.m().SelectedFunction, "最愛");
}

TEST(MenuSelection, TheExitDialogRunsTheHighlightedChoice) {
  MenuFixture fx;
  // Two Rights in the dialog leave choice 2 highlighted.
  fx.keys({"Ctrl+A", "Up", "Enter", "Right", "Right"});
  ASSERT_EQ(fx.state(), State::ExitDialog);
  // The dialog's own class comes later; the menu hands it the choice.
  EXPECT_EQ(fx.f().ExitChoice, 2);
  fx.press("Enter");
  EXPECT_EQ(fx.state(), State::Closed);
  EXPECT_FALSE(fx.m().frmExitMSG.Visible());
  EXPECT_EQ(fx.m().frmExitMSG.last_choice, 2);
}

TEST(MenuSelection, AnEmptyListHasNothingToPick) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Enter", "Right", "Enter", "Right", "Enter"});  // no six-character songs
  EXPECT_EQ(fx.state(), State::WordList);
  EXPECT_EQ(fx.f().catalogue.MSFlexGrid1.rows(), 0u);
  // With no rows, Enter queues nothing and the list stays open.
  fx.press("Enter");
  EXPECT_TRUE(fx.f().queue.empty());
  EXPECT_EQ(fx.state(), State::WordList);
}

TEST(MenuSelection, PhoneticAndSingerListsPickAndSearchAgain) {
  MenuFixture fx;
  Form1& f = fx.f();
  fx.keys({"Ctrl+A", "Down", "Down", "Enter"});
  f.PhonInitial = "ㄒ";
  fx.m().MDBPhon();
  ASSERT_EQ(fx.state(), State::PhoneticList);
  // Enter queues 想念你的笑 and brings the phonetic list back.
  fx.press("Enter");
  EXPECT_EQ(fx.titles(), (std::vector<std::string>{"想念你的笑"}));
  EXPECT_EQ(fx.page_titles(), (std::vector<std::string>{"想念你的笑"})) << "the list is back";

  fx.keys({"Ctrl+A", "Up", "Enter", "Enter", "Enter"});  // the top menu kept 拼音點歌
  f.SingerName = "安德魯史密斯先生";                     // eight characters: compared on the first six
  // The singer list is built by MDBSex from the name, so picking from it queues the song and
  // rebuilds the same list.
  fx.m().MDBSex();
  ASSERT_EQ(fx.state(), State::SingerList);
  EXPECT_EQ(fx.page_titles(), (std::vector<std::string>{"十年的等待"}));
  fx.press("Enter");
  EXPECT_EQ(fx.titles(), (std::vector<std::string>{"想念你的笑", "十年的等待"}));
  EXPECT_EQ(fx.page_titles(), (std::vector<std::string>{"十年的等待"}));
}

}  // namespace
}  // namespace vocari::menu
