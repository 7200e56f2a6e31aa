/*
 * Tests the start-up procedure Form_Load, the exit procedure bye and the modal message boxes on
 * FormFixture. The fixture's fake shell records each session call by name, its fake screen records
 * the logical mode, frames and cursor, and its fake loop clock measures how long each step waits.
 * Start-up checks cover the single-copy lock, a missing or Access-only catalogue, keys pressed
 * while loading, temp-folder and error-log cleanup, and the display mode limited to the monitor's.
 * Several tests compare f.ms() against sums of known pauses, for example an eight-second box
 * followed by the two-second exit pause.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/form_fixture.h"
#include "input/virtual_keys.h"

namespace vocari {
namespace {

using fakes::FormFixture;

// Keeps every call except those equal to skip, in their original order.
std::vector<std::string> shell_calls_without(const std::vector<std::string>& calls, const std::string& skip) {
  std::vector<std::string> out;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const auto& c) { return c != skip; });
  return out;
}

TEST(StartUp, LeavesTheProgramReadyForKeysWithTheSettingsLoaded) {
  FormFixture f;
  f.form->Form_Load();
  Form1& form = *f.form;
  EXPECT_TRUE(form.KeyReady);
  EXPECT_TRUE(form.loaded());
  EXPECT_TRUE(form.PlayToggle);
  EXPECT_FALSE(form.InsertFirst);
  EXPECT_FALSE(form.QueueShown);
  EXPECT_EQ(form.settings.sWidth, 800);
  EXPECT_EQ(form.settings.sHigh, 600);
  EXPECT_EQ(form.settings.WelcomeText, "歡迎光臨");
  EXPECT_EQ(form.InstallFolder, f.install.path());
  // The temp folder is derived from the home folder, not from the install folder.
  EXPECT_EQ(form.TempFolder, f.home.path() / "cache" / "vocari" / "tmp");
  EXPECT_EQ(form.StartupFolder, f.fake.shell.startup_folder);
  EXPECT_EQ(f.fake.screen.logical_w, 800);
  EXPECT_EQ(f.fake.screen.logical_h, 600);
  EXPECT_EQ(form.Picture1.w, 800);
  // Num Lock first, then the desktop is hidden; nothing else touches the session.
  EXPECT_EQ(f.fake.shell.calls, (std::vector<std::string>{"EnsureNumLock", "ShowDesktopWindow(0)"}));
  EXPECT_EQ(f.ms(), 1500) << "one second, then half a second, as the window is sized";
}

TEST(StartUp, TheStatusLineClearsTwoSecondsAfterTheWindowShows) {
  FormFixture f;
  f.form->Form_Load();
  // Both captions are set after loading has ended at 1500 ms, so only the hide timer can clear
  // them.
  f.form->LblTitle.set_Caption("【測試】");
  f.form->LblTitle2.set_Caption("12");
  // The hide timer was enabled at creation: it fires 2 s after start, during loading or just after.
  f.loop.WaitSeconds(0.6);
  EXPECT_EQ(f.form->LblTitle.text(), "");
  EXPECT_EQ(f.form->LblTitle2.text(), "");
  EXPECT_FALSE(f.form->Timer2keycode.Enabled());
}

TEST(StartUp, ASecondCopyEndsAtOnceAndTouchesNothing) {
  FormFixture f;
  // Another holder of the lock makes this the second copy.
  f.fake.lock.held_elsewhere = true;
  // Unlike a normal start, the second copy must leave the earlier run's log in place.
  f.install.write("Vocari_Error.log", "earlier run");
  f.form->Form_Load();
  EXPECT_TRUE(f.loop.stop_requested()) << "the second copy ends";
  EXPECT_EQ(f.ms(), 0) << "at once";
  EXPECT_TRUE(f.fake.shell.calls.empty());
  EXPECT_FALSE(f.form->KeyReady);
  EXPECT_TRUE(std::filesystem::exists(f.install / "Vocari_Error.log"));
  EXPECT_TRUE(f.form->boxes.history().empty());
}

TEST(StartUp, MissingCatalogueShowsTheBoxThatAnswersItselfOpensTheReadmeAndExits) {
  // No catalogue file is created, so the check fails before any settings are read.
  FormFixture f(FormFixture::default_ini(), /*with_catalogue=*/false);
  f.form->Form_Load();
  EXPECT_TRUE(f.loop.stop_requested());
  ASSERT_EQ(f.form->boxes.history().size(), 1u);
  const auto& box = f.form->boxes.history()[0];
  EXPECT_EQ(box.title, "注意!!缺少驅動或檔案");
  EXPECT_EQ(box.text, "無歌庫 KTV.MDB 檔 - 請先行建立.");
  EXPECT_EQ(box.answered_by, "auto-close");
  // EnsureNumLock is filtered out so only the order of the remaining calls is compared.
  EXPECT_EQ(shell_calls_without(f.fake.shell.calls, "EnsureNumLock"),
            (std::vector<std::string>{"ShowDesktopWindow(0)", "OpenDocument(readme.htm)", "ShowDesktopWindow(1)",
                                      "ShowDesktopWindow(1)"}));
  EXPECT_EQ(f.ms(), 8000 + 2000) << "eight seconds of box, then the two-second exit pause";
  EXPECT_FALSE(f.form->KeyReady);
  // An empty welcome text shows the settings were never loaded.
  EXPECT_EQ(f.form->settings.WelcomeText, "") << "the settings were never read";
}

TEST(StartUp, AnAccessCatalogueAloneIsEnoughToStart) {
  FormFixture f(FormFixture::default_ini(), false);
  f.install.write("ktv.mdb", "not read here");  // found whatever the case of its name
  f.form->Form_Load();
  EXPECT_TRUE(f.form->KeyReady);
}

TEST(StartUp, TheCatalogueBoxCanBeAnsweredWithEnterBeforeEightSeconds) {
  FormFixture f(FormFixture::default_ini(), false);
  // The tick at 3000 ms disables its own timer, so Enter is pressed exactly once.
  Timer press(f.loop, "press", 3000, true);
  press.on_tick([&] {
    press.set_Enabled(false);
    f.key(input::vk::Return);
  });
  f.form->Form_Load();
  EXPECT_TRUE(f.loop.stop_requested());
  EXPECT_EQ(f.form->boxes.history().at(0).answered_by, "key");
  // Enter at 3000 ms answers the box early, and the two-second exit pause follows.
  EXPECT_EQ(f.ms(), 3000 + 2000);
}

TEST(StartUp, KeysDuringStartUpAreDroppedNotQueued) {
  FormFixture f;
  int delivered = 0;
  f.form->hotkey_handler = [&](int, int) { ++delivered; };
  f.key('1');
  // F1 + 4 is the F5 key code, since the function-key codes are consecutive.
  f.key(input::vk::F1 + 4);
  f.form->Form_Load();
  EXPECT_EQ(delivered, 0);
  // Both keys are counted as dropped; none of them is delivered later.
  EXPECT_EQ(f.form->dropped_keys, 2);
  f.key('1');
  // DoEvents lets the key that arrived after start-up reach the handler.
  f.loop.DoEvents();
  EXPECT_EQ(delivered, 1) << "after start-up keys reach the hotkey layer";
}

TEST(StartUp, LeftoverContainersAreDeletedAndNothingElse) {
  FormFixture f;
  const auto temp = f.home.path() / "cache" / "vocari" / "tmp";
  // Only regular files whose extension matches RMVB in any case are deleted; the .part file and
  // the folder named like a container stay.
  f.home.write("cache/vocari/tmp/1.RMVB", "x");
  f.home.write("cache/vocari/tmp/27.rmvb", "x");
  f.home.write("cache/vocari/tmp/notes.txt", "keep");
  f.home.write("cache/vocari/tmp/song.RMVB.part", "keep");
  std::filesystem::create_directories(temp / "folder.RMVB");
  f.form->Form_Load();
  EXPECT_FALSE(std::filesystem::exists(temp / "1.RMVB"));
  EXPECT_FALSE(std::filesystem::exists(temp / "27.rmvb"));
  EXPECT_TRUE(std::filesystem::exists(temp / "notes.txt"));
  EXPECT_TRUE(std::filesystem::exists(temp / "song.RMVB.part"));
  EXPECT_TRUE(std::filesystem::is_directory(temp / "folder.RMVB"));
}

TEST(StartUp, TheErrorLogOfTheLastRunIsDeleted) {
  FormFixture f;
  f.install.write("Vocari_Error.log", "old");
  f.form->Form_Load();
  EXPECT_FALSE(std::filesystem::exists(f.install / "Vocari_Error.log"));
}

// The text of the definition file, the mode the fake monitor reports, and the width, height and
// frequency expected after start-up.
struct ModeCase {
  const char* ini;
  DisplayModeInfo monitor;
  int width, height, freq;
};

class StartUpMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(StartUpMode, TheConfiguredModeIsLimitedToTheMonitors) {
  const ModeCase& c = GetParam();
  FormFixture f(c.ini);
  f.fake.screen.mode = c.monitor;
  f.form->Form_Load();
  EXPECT_EQ(f.form->settings.sWidth, c.width);
  EXPECT_EQ(f.form->settings.sHigh, c.height);
  EXPECT_EQ(f.form->settings.sFreq, c.freq);
  EXPECT_EQ(f.fake.screen.logical_w, c.width);
  EXPECT_EQ(f.fake.screen.logical_h, c.height);
}

// The four cases: 1024x768 at 75 on an 800x600 monitor falls to 800x600 at 60. On a 1920x1080
// monitor the size stays 1024x768 but the frequency still becomes 60. 640x480 with no frequency
// gets 60. An empty file text gives 640x480 at 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpMode,
    ::testing::Values(
        ModeCase{
            "[螢幕寬度]\n寬度=1024\n[螢幕高度]\n高度=768\n[螢幕頻率]\n頻率=75\n", {800, 600, 32, 60}, 800, 600, 60},
        ModeCase{
            "[螢幕寬度]\n寬度=1024\n[螢幕高度]\n高度=768\n[螢幕頻率]\n頻率=75\n", {1920, 1080, 32, 60}, 1024, 768, 60},
        ModeCase{"[螢幕寬度]\n寬度=640\n[螢幕高度]\n高度=480\n", {1920, 1080, 32, 60}, 640, 480, 60},
        ModeCase{"", {1920, 1080, 32, 60}, 640, 480, 60}));

TEST(StartUp, NoDefinitionFileStartsWithTheDefaultsAndNoBoxes) {
  FormFixture f("");
  f.form->Form_Load();
  EXPECT_TRUE(f.form->KeyReady);
  EXPECT_TRUE(f.form->boxes.history().empty());
  EXPECT_EQ(f.form->settings.sWidth, 640);
}

TEST(StartUp, ClosingTheShellIsAskedForWhenTheSettingSaysSo) {
  // Value 0 under this section is the setting that asks the shell to close at start-up.
  FormFixture f("[程式管理員]\n數值=0\n");
  f.form->Form_Load();
  EXPECT_NE(std::find(f.fake.shell.calls.begin(), f.fake.shell.calls.end(), "CloseDesktopShell"),
            f.fake.shell.calls.end());
}

TEST(StartUp, AShellThatCannotBeAskedToCloseEndsLoadingThere) {
  FormFixture f("[程式管理員]\n數值=0\n");
  // A failed close request ends loading early: keys are never made ready and the startup folder is
  // never filled in.
  f.fake.shell.close_result = Shell::CloseResult::PostFailed;
  f.form->Form_Load();
  EXPECT_FALSE(f.form->KeyReady);
  EXPECT_TRUE(f.form->StartupFolder.empty());
}

TEST(Exit, ByeRestartsTheShellWhenItWasClosedAndEndsWithCodeZero) {
  FormFixture f("[程式管理員]\n數值=0\n");
  f.form->Form_Load();
  // Cleared so the comparison sees only the calls made by bye.
  f.fake.shell.calls.clear();
  const long start = f.ms();
  f.form->bye();
  EXPECT_TRUE(f.loop.stop_requested()) << "the loop ends; main returns";
  EXPECT_EQ(f.fake.shell.calls, (std::vector<std::string>{"StartDesktopShell", "ShowDesktopWindow(1)"}));
  // The two-second pause in bye is the same one the start-up tests add after a box.
  EXPECT_EQ(f.ms() - start, 2000);
  EXPECT_TRUE(f.fake.screen.cursor_visible);
}

TEST(MessageBox, AWarningBoxIsModalTimersRunAndTheAutoCloseTimerAnswersIt) {
  FormFixture f;
  f.form->Form_Load();
  int ticks = 0;
  // A second timer proves the loop keeps dispatching while the box is modal: three 1000 ms ticks
  // fit in 3000 ms.
  Timer other(f.loop, "other", 1000, true);
  other.on_tick([&] { ++ticks; });
  // The armed auto-close answers the next box after 3000 ms, instead of the eight-second timeout.
  f.form->ArmAutoClose(3000);
  const long start = f.ms();
  f.form->boxes.MsgBox("找不到檔案", BoxIcon::Exclamation, Form1::kWarningTitle);
  EXPECT_EQ(f.ms() - start, 3000);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(f.form->boxes.history().back().answered_by, "auto-close");
}

TEST(MessageBox, KeysGoToTheBoxNotToTheHotkeys) {
  FormFixture f;
  f.form->Form_Load();
  int delivered = 0;
  f.form->hotkey_handler = [&](int, int) { ++delivered; };
  Timer press(f.loop, "press", 500, true);
  press.on_tick([&] {
    press.set_Enabled(false);
    // The digit goes to the box, not to the hotkeys, and Enter then answers the box.
    f.key('5');
    f.key(input::vk::Return);
  });
  f.form->boxes.MsgBox("text", BoxIcon::None, "any title");
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(f.form->boxes.history().back().answered_by, "key");
}

TEST(MessageBox, EveryBoxAnswersItselfAfterEightSeconds) {
  FormFixture f;
  f.form->Form_Load();
  f.form->Timer3.set_Enabled(false);  // the flashing prompt's waits would hold the box's return
  const long start = f.ms();
  f.form->boxes.MsgBox("系統內部發生無法預期錯誤", BoxIcon::Exclamation, "");
  EXPECT_EQ(f.ms() - start, 8000);
  // Without an armed auto-close the box records timeout, not auto-close.
  EXPECT_EQ(f.form->boxes.history().back().answered_by, "timeout");
}

}  // namespace
}  // namespace vocari
