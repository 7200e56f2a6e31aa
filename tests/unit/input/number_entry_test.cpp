// Song-number entry: digits, the fifth digit, service codes and the hide interval.
#include <gtest/gtest.h>

#include <algorithm>

#include "input/number_entry.h"
#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

TEST(NumberEntry, EachDigitSetsTheEntryState) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  f.RandomPlaying = true;
  f.TmrLabelSong.set_Enabled(true);
  f.TmrFlashWord.set_Enabled(true);
  f.Timer3.set_Enabled(true);
  f.CaptionGoodBye.set_Visible(true);
  // The two labels are placed apart so the test can see the number move to the status line's left
  // edge.
  f.LblTitle.move(1500, 750);
  f.LblTitle2.move(0, 750);
  f.LblTitle.set_Caption("4");
  // xKeycode is called directly, with "4" in LblTitle as a digit key would have left it.
  f.input.entry.xKeycode();
  EXPECT_EQ(f.LblTitle2.text(), "4");
  EXPECT_EQ(f.LblTitle2.Left(), 1500) << "the number is drawn at the status line's left edge";
  EXPECT_FALSE(f.LblTitle.Visible());
  EXPECT_TRUE(f.InsertAllowed);
  EXPECT_TRUE(f.SkipVideoAttach);
  EXPECT_TRUE(f.EnterBlocked);
  EXPECT_FALSE(f.RandomPlaying);
  EXPECT_EQ(f.PlayFlag, 1);
  EXPECT_FALSE(f.TmrLabelSong.Enabled());
  EXPECT_FALSE(f.TmrFlashWord.Enabled());
  EXPECT_FALSE(f.Timer3.Enabled());
  EXPECT_FALSE(f.CaptionGoodBye.Visible());
  // Each digit sets the hide interval and restarts the timer.
  EXPECT_EQ(f.Timer2keycode.Interval(), NumberEntry::kHideMs);
  EXPECT_TRUE(f.Timer2keycode.Enabled());
}

TEST(NumberEntry, AnUnfinishedNumberVanishesEightSecondsAfterTheLastDigit) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // Two digits, 5 seconds, two more, then 7.9 seconds: 12.9 seconds have passed since the first
  // digit but only 7.9 since the last.
  fx.type("12");
  fx.loop.WaitSeconds(5);
  fx.type("34");
  fx.loop.WaitSeconds(7.9);
  EXPECT_EQ(f.LblTitle2.text(), "1234") << "the count restarts at every digit";
  fx.loop.WaitSeconds(0.2);
  EXPECT_EQ(f.LblTitle2.text(), "");
  // An unfinished number that times out queues nothing.
  EXPECT_TRUE(f.queue.empty());
  // The interval stays for later messages.
  f.ShowMessage("【靜音】");
  fx.loop.WaitSeconds(7.9);
  EXPECT_EQ(f.LblTitle.text(), "【靜音】");
  fx.loop.WaitSeconds(0.2);
  EXPECT_EQ(f.LblTitle.text(), "");
}

TEST(NumberEntry, ServiceCodesRunTheirEditOnlyWhileASongIsQueued) {
  struct Case {
    const char* number;
    const char* operation;
  };
  const Case cases[] = {
      {"00000", "ChangeSongMDB"}, {"00001", "ChangeSongSex"}, {"00002", "ChangeSongLang"}, {"00003", "ChangeRndSong"}};
  for (const auto& c : cases) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    fx.record({"ChangeSongMDB", "ChangeSongSex", "ChangeSongLang", "ChangeRndSong"});
    // A song is queued first, because service codes act only while the queue holds one.
    fx.type("10001");
    // The timer is switched off so the test can see that the service code arms it again.
    f.Timer2keycode.set_Enabled(false);
    fx.type(c.number);
    EXPECT_EQ(fx.calls, std::vector<std::string>{c.operation}) << c.number;
    EXPECT_EQ(f.queue.size(), 1u) << c.number;
    EXPECT_EQ(f.LblTitle2.text(), "") << c.number;
    EXPECT_TRUE(f.Timer2keycode.Enabled()) << c.number;
  }
  // With an empty queue the number is an ordinary song number.
  JukeboxFixture fx;
  fx.record({"ChangeSongSex"});
  // With an empty queue, 00001 is an ordinary song number and queues 服務碼歌.
  fx.type("00001");
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_EQ(fx.titles(), std::vector<std::string>{"服務碼歌"});
}

TEST(NumberEntry, TheFirstNumberStopsTheIdleShowAndLaterOnesDoNot) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // A no-op tick keeps the song from starting.
  f.Timer1keycode.on_tick([] {});  // the song does not start: only the entry's own steps run
  // DXInit starts the idle show, which opens the MIDI device.
  f.idle.DXInit();
  ASSERT_TRUE(fx.fake.midi.open);
  const int closes = fx.fake.midi.closes;
  // Counts the full-screen calls made on the fake screen.
  const auto full_screens = [&fx] {
    return std::count(fx.fake.screen.calls.begin(), fx.fake.screen.calls.end(), "make_full_screen");
  };
  const auto before = full_screens();
  fx.type("10001");
  EXPECT_FALSE(fx.fake.midi.open) << "the background music stops for the first song";
  EXPECT_EQ(fx.fake.midi.closes, closes + 1);
  EXPECT_EQ(full_screens(), before + 1);
  // The idle music is started again to check that a second number does not stop it.
  f.idle.DXInit();
  fx.type("10002");
  EXPECT_TRUE(fx.fake.midi.open) << "a second number leaves the music alone";
  // Every number switches to full screen, whether or not the music was stopped.
  EXPECT_EQ(full_screens(), before + 2);
  EXPECT_EQ(f.queue.size(), 2u);
}

TEST(NumberEntry, NumbersTheCatalogueCannotPlayLeaveTheQueueAlone) {
  struct Case {
    const char* number;
    const char* message;
  };
  // 99999 is not in the catalogue; 10005 is, but with an empty file path.
  const Case cases[] = {{"99999", "【歌庫無 歌號: 99999 歌曲】"}, {"10005", "【歌庫有記錄但硬碟無此歌曲】"}};
  for (const auto& c : cases) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    fx.type("10001");
    fx.type(c.number);
    EXPECT_EQ(f.queue.size(), 1u) << c.number;
    EXPECT_EQ(f.LblTitle.text(), c.message) << c.number;
    EXPECT_FALSE(f.SongNotFound) << c.number << ": cleared for the next number";
    EXPECT_EQ(f.LblTitle2.text(), "") << c.number;
  }
}

TEST(NumberEntry, DigitsDoNothingWithoutSongsOrDuringPractice) {
  {
    // With no songs, the digit stays in LblTitle and entry does not start.
    JukeboxFixture fx(std::vector<catalogue::SongRecord>{});
    fx.type("1");
    EXPECT_EQ(fx.f().LblTitle2.text(), "");
    EXPECT_EQ(fx.f().LblTitle.text(), "1") << "the digit stays where the key put it";
    EXPECT_EQ(fx.f().PlayFlag, 0);
  }
  {
    JukeboxFixture fx;
    // With Check2 set, digits queue nothing and show no number.
    fx.f().Check2 = true;
    fx.type("10001");
    EXPECT_EQ(fx.f().LblTitle2.text(), "");
    EXPECT_TRUE(fx.f().queue.empty());
  }
}

TEST(NumberEntry, ADigitClosesTheMenusAndIsEntered) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // Opening the word list makes lblTitleMenu visible, so the test can see the digit close it.
  f.menus.transition(menu::State::WordList);
  ASSERT_TRUE(f.lblTitleMenu.Visible());
  fx.type("12");
  EXPECT_EQ(f.menus.state(), menu::State::Closed);
  EXPECT_FALSE(f.lblTitleMenu.Visible()) << "the list and its titles close before the digit is entered";
  EXPECT_EQ(f.LblTitle2.text(), "12");
}

TEST(NumberEntry, ServiceCodeTable) {
  // Only the five-character codes 00000 to 00003 map to an operation; 00004 and the four-character
  // "0000" map to none.
  EXPECT_EQ(NumberEntry::service_operation("00000"), Op::ChangeSongMDB);
  EXPECT_EQ(NumberEntry::service_operation("00003"), Op::ChangeRndSong);
  EXPECT_EQ(NumberEntry::service_operation("00004"), std::nullopt);
  EXPECT_EQ(NumberEntry::service_operation("0000"), std::nullopt);
}

}  // namespace
}  // namespace vocari::input
