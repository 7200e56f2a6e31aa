// The on-screen keypad, and the key click sounds.
#include <gtest/gtest.h>

#include "input/keypad.h"
#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

// The centre of key i in logical pixels.
std::pair<int, int> centre_of(Form1& f, std::size_t i) {
  // A key's position is relative to Frame1, and both use units of 15 per logical pixel, so the sum
  // is divided by 15; an offset of 1500 gives 100 pixels.
  const osd::Caption& k = f.LblWordCar(i);
  return {(f.Frame1.left + k.Left() + k.Width() / 2) / 15, (f.Frame1.top + k.Top() + k.Height() / 2) / 15};
}

TEST(Keypad, DoubleClickOpensItCentredAndClearsTheStatusLine) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  f.LblTitle.set_Caption("【待播 1 首】");
  f.TmrLabelSong.set_Enabled(true);
  f.CaptionGoodBye.set_Visible(true);
  for (auto& k : f.LblWordCar) k.set_Visible(false);
  // A double-click anywhere opens the keypad; (10, 10) lies outside every key.
  f.on_input(mouse(InputEvent::Type::DblClick, 10, 10));
  EXPECT_TRUE(f.Frame1.Visible());
  for (const auto& k : f.LblWordCar) EXPECT_TRUE(k.Visible()) << k.name();
  // The frame is centred across an 800-pixel-wide screen in the same units: a frame 6000 wide gets
  // (12000 - 6000) / 2 = 3000.
  EXPECT_EQ(f.Frame1.left, (800 * 15 - f.Frame1.width) / 2);
  // The frame is centred on a 600-pixel-high screen, then raised by 50 pixels, which is 750 units.
  EXPECT_EQ(f.Frame1.top, (600 * 15 - f.Frame1.height) / 2 - 50 * 15);
  EXPECT_FALSE(f.TmrLabelSong.Enabled());
  EXPECT_EQ(f.LblTitle.text(), "");
  EXPECT_FALSE(f.CaptionGoodBye.Visible());
  EXPECT_TRUE(fx.fake.screen.cursor_visible);
  // The keys are drawn, inside the frame.
  f.platform.screen.present(f.compose_frame());
  int keys_drawn = 0;
  for (const auto& c : fx.fake.screen.last_frame.captions)
    if (c.name.starts_with("LblWordCar(")) ++keys_drawn;
  // All 24 keys are drawn.
  EXPECT_EQ(keys_drawn, 24);
}

TEST(Keypad, DoubleClickDoesNothingWhileThePopupMenuShows) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // The hook reports an open popup menu, which must block the double-click.
  f.input.keypad.popup_shown = [] { return true; };
  f.on_input(mouse(InputEvent::Type::DblClick, 10, 10));
  EXPECT_FALSE(f.Frame1.Visible());
}

TEST(Keypad, DigitClicksEnterTheNumberSilentlyAndLeaveTheMenusOpen) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // The count before the test, so any new CloseOtherMenu call would show.
  const std::size_t closes = f.unwired.count_of("CloseOtherMenu");
  f.on_input(mouse(InputEvent::Type::DblClick, 1, 1));
  // Key index i is digit i, so the clicks enter 10002, the second song in the catalogue.
  for (std::size_t d : {1, 0, 0, 0, 2}) {
    const auto [x, y] = centre_of(f, d);
    f.on_input(mouse(InputEvent::Type::Click, x, y));
  }
  EXPECT_EQ(fx.titles(), std::vector<std::string>{"甜蜜蜜"});
  EXPECT_TRUE(fx.fake.sound.played.empty()) << "keypad digits play no click";
  EXPECT_EQ(f.unwired.count_of("CloseOtherMenu"), closes) << "keypad digits do not close the menus";
  EXPECT_TRUE(f.Frame1.Visible());
}

TEST(Keypad, EveryOtherKeyRunsItsOperation) {
  struct Case {
    std::size_t index;
    const char* operation;
  };
  // Keys 11 to 23 each reach one operation; the message below uses each key's caption.
  const Case cases[] = {{11, "ChangeSong"}, {12, "VolumeUp"},    {13, "VolumeDown"}, {14, "InsertSong"},
                        {15, "plsNext"},    {16, "TuneBoyGirl"}, {17, "Song5File"},  {18, "ChangeF1"},
                        {19, "DelBack"},    {20, "VolumeMute"},  {21, "RndSong"},    {22, "RepeatSong"},
                        {23, "Slow"}};
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (const auto& c : cases) fx.record({c.operation});
  f.on_input(mouse(InputEvent::Type::DblClick, 1, 1));
  for (const auto& c : cases) {
    fx.calls.clear();
    const auto [x, y] = centre_of(f, c.index);
    f.on_input(mouse(InputEvent::Type::Click, x, y));
    EXPECT_EQ(fx.calls, std::vector<std::string>{c.operation}) << f.LblWordCar(c.index).text();
  }
}

TEST(Keypad, SkipFromTheKeypadLeavesSongSkippedSet) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  fx.record({"plsNext"});
  // The click goes straight to the keypad handler, bypassing the dispatcher and therefore its
  // epilogue.
  f.input.keypad.LblWordCar_Click(15);
  EXPECT_TRUE(f.SongSkipped) << "only the dispatcher's epilogue clears it";
  // Any action that passes through the dispatcher, here F5, clears the flag.
  fx.press(vk::F1 + 4);
  EXPECT_FALSE(f.SongSkipped);
}

TEST(Keypad, CloseHidesItAndParksTheMouse) {
  struct Case {
    int width;
    std::int16_t park_y;
  };
  // Widths 640, 800 and 1024 park the mouse at heights 481, 601 and 769; width 1280 leaves the
  // preset 7 unchanged.
  for (const Case c : {Case{640, 481}, Case{800, 601}, Case{1024, 769}, Case{1280, 7}}) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    f.settings.sWidth = static_cast<std::int16_t>(c.width);
    f.MouseParkY = 7;
    f.on_input(mouse(InputEvent::Type::DblClick, 1, 1));
    // Timer2keycode is switched off first, so closing the keypad can be seen to switch it back on.
    f.Timer2keycode.set_Enabled(false);
    f.TmrLabelSong.set_Enabled(true);
    f.input.keypad.LblWordCar_Click(Keypad::kClose);
    EXPECT_FALSE(f.Frame1.Visible()) << c.width;
    EXPECT_EQ(f.MouseParkY, c.park_y) << c.width;
    EXPECT_FALSE(fx.fake.screen.cursor_visible) << c.width;
    EXPECT_FALSE(f.TmrLabelSong.Enabled()) << c.width;
    EXPECT_TRUE(f.Timer2keycode.Enabled()) << c.width;
  }
}

// The keypad was never opened, so a click where key 12 would sit does not reach VolumeUp.
TEST(Keypad, ClicksOutsideAClosedKeypadReachNoKey) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  fx.record({"VolumeUp"});
  const auto [x, y] = centre_of(f, 12);
  f.on_input(mouse(InputEvent::Type::Click, x, y));
  EXPECT_TRUE(fx.calls.empty());
}

TEST(KeySounds, DigitKeysClickWhenTheSoundsAreOn) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  ASSERT_TRUE(f.settings.KeySoundOn) << "啟動=0 switches the sounds on";
  // Only 7.wav is written here, in lower case, and the key 7 still finds it.
  fx.install.write("sound/7.wav", "RIFF");
  fx.press('7');
  // vk::Numpad0 + 3 is the keypad key 3.
  fx.press(vk::Numpad0 + 3);
  ASSERT_EQ(fx.fake.sound.played.size(), 2u);
  EXPECT_EQ(fx.fake.sound.played[0].file, fx.install.path() / "sound" / "7.wav") << "names matched without case";
  EXPECT_EQ(fx.fake.sound.played[1].file.filename(), "3.WAV");
  EXPECT_EQ(fx.fake.sound.played[1].kind, "wave");
}

TEST(KeySounds, STogglesTheSoundsAndSaysSo) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  fx.press('S');
  EXPECT_EQ(f.LblTitle.text(), "【無鍵聲】");
  EXPECT_TRUE(f.LblTitle.Visible());
  EXPECT_FALSE(f.settings.KeySoundOn);
  // While sounds are off, a digit plays nothing.
  fx.press('1');
  EXPECT_TRUE(fx.fake.sound.played.empty());
  fx.press('S');
  EXPECT_EQ(f.LblTitle.text(), "【有鍵聲】");
  EXPECT_TRUE(f.settings.KeySoundOn);
  fx.press('2');
  EXPECT_EQ(fx.fake.sound.played.size(), 1u);
}

TEST(KeySounds, OffInTheDefinitionFileMeansSilentUntilS) {
  std::string ini = fakes::FormFixture::default_ini();
  // The definition file is changed from 啟動=0 to 啟動=1, which starts with key sounds off.
  ini.replace(ini.find("啟動=0"), std::string("啟動=0").size(), "啟動=1");
  fakes::FormFixture fx(ini);
  // FormFixture does not start the form itself, so Form_Load is called here.
  fx.form->Form_Load();
  EXPECT_FALSE(fx.form->settings.KeySoundOn);
  fx.key('7');
  fx.loop.DoEvents();
  EXPECT_TRUE(fx.fake.sound.played.empty());
}

}  // namespace
}  // namespace vocari::input
