// The exit dialog, bye and the shutdown on the fake platform.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/autostart.h"
#include "fakes/temp_folder.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari {
namespace {

using input::JukeboxFixture;

// keys presses the chords in order. entry is the autostart file in the fake shell's startup
// folder. colours reads each caption's highlight colour, where 0x00FFFF marks the chosen caption
// and 0 the others.
struct ExitFixture : JukeboxFixture {
  void keys(std::initializer_list<const char*> chords) {
    for (const char* c : chords) press(c);
  }
  std::filesystem::path entry() const { return fake.shell.startup_folder / kAutostartFile; }
  bool entry_exists() const { return std::filesystem::exists(entry()); }
  const menu::ExitDialog& dialog() { return f().menus.frmExitMSG; }
  std::vector<std::uint32_t> colours() {
    std::vector<std::uint32_t> v;
    for (const auto& c : dialog().Caption1) v.push_back(c.CaptionINColor());
    return v;
  }
};

TEST(ExitDialog, TheExitKeyOpensItOverTheVideoWithDesktopHighlighted) {
  ExitFixture fx;
  fx.press("Alt+F4");
  ASSERT_TRUE(fx.dialog().Visible());
  // The dialog opens on choice 1, the desktop, which is the middle caption.
  EXPECT_EQ(fx.f().ExitChoice, 1);
  EXPECT_EQ(fx.colours(), (std::vector<std::uint32_t>{0, 0x00FFFF, 0}));
  EXPECT_EQ(fx.dialog().Caption1[0].text(), "取消");
  EXPECT_EQ(fx.dialog().Caption1[1].text(), "桌面");
  EXPECT_EQ(fx.dialog().Caption1[2].text(), "關機");
  // Side by side, centred on the 800-pixel screen, over the frame.
  const auto& c = fx.dialog().Caption1;
  EXPECT_LT(c[0].Left() + c[0].Width(), c[1].Left());
  EXPECT_LT(c[1].Left() + c[1].Width(), c[2].Left());
  // Positions are in twips. The middle of the span from the first caption's left edge to the last
  // caption's right edge, converted to pixels, must be within 2 of 400, half of the 800-pixel
  // screen.
  const int middle = (c[0].Left() + c[2].Left() + c[2].Width()) / 2 / osd::kTwipsPerPixel;
  EXPECT_NEAR(middle, 400, 2);
  // The composed frame must contain exactly three captions named Caption1(...), drawn over the
  // video.
  const DrawList frame = fx.f().compose_frame();
  EXPECT_EQ(std::count_if(frame.captions.begin(), frame.captions.end(),
                          [](const CaptionDraw& d) { return d.name.starts_with("Caption1("); }),
            3);
}

TEST(ExitDialog, CancelClosesOnlyTheDialog) {
  ExitFixture fx;
  // From choice 1, the first Left moves to 0 and the second stays at 0, so Left does not wrap
  // around to 2.
  fx.keys({"Alt+F4", "Left", "Left"});
  EXPECT_EQ(fx.f().ExitChoice, 0);
  EXPECT_EQ(fx.colours(), (std::vector<std::uint32_t>{0x00FFFF, 0, 0}));
  fx.press("Enter");
  EXPECT_FALSE(fx.dialog().Visible());
  EXPECT_FALSE(fx.f().exiting());
  EXPECT_FALSE(fx.loop.stop_requested());
  EXPECT_TRUE(fx.fake.power.requests.empty());
}

TEST(ExitDialog, ClickingACaptionRunsItsChoice) {
  ExitFixture fx;
  fx.press("Alt+F4");
  const osd::Caption& cancel = fx.dialog().Caption1[0];
  InputEvent click;
  click.type = InputEvent::Type::Click;
  // The click lands 5 pixels inside the cancel caption's top-left corner, converted from twips to
  // pixels.
  click.x = cancel.Left() / osd::kTwipsPerPixel + 5;
  click.y = cancel.Top() / osd::kTwipsPerPixel + 5;
  fx.f().on_input(click);
  EXPECT_FALSE(fx.dialog().Visible());
  EXPECT_FALSE(fx.f().exiting());
}

TEST(ExitProcedure, DesktopRunsEveryStepInOrderAndEndsTheLoop) {
  ExitFixture fx;
  fx.f().settings.CloseShell = true;
  fx.f().settings.AutoStartOff = 0;
  // The earlier shell calls are cleared, so only the calls made by the exit are compared below.
  fx.fake.shell.calls.clear();
  const long start = fx.ms();
  fx.keys({"Alt+F4", "Enter"});  // 桌面
  EXPECT_TRUE(fx.loop.stop_requested()) << "main returns with status 0";
  // On the fake clock, the whole desktop procedure takes exactly 2000 ms.
  EXPECT_EQ(fx.ms() - start, 2000);
  EXPECT_EQ(fx.f().exit_procedure.steps(),
            (std::vector<std::string>{"media stopped", "cursor released", "autostart removed", "desktop shell started",
                                      "windows unloaded", "display restored", "paused", "autostart written",
                                      "desktop shown"}));
  EXPECT_EQ(fx.fake.shell.calls, (std::vector<std::string>{"StartDesktopShell", "ShowDesktopWindow(1)"}));
  EXPECT_TRUE(fx.fake.screen.cursor_visible);
  EXPECT_FALSE(fx.fake.screen.clip.has_value());
  EXPECT_FALSE(fx.dialog().Visible());
  // The display must return to the width and height of the mode found at start-up.
  const display::Mode found = fx.f().display_modes.found();
  EXPECT_EQ(fx.f().display_modes.current().width, found.width);
  EXPECT_EQ(fx.f().display_modes.current().height, found.height);
}

TEST(ExitProcedure, TheAutostartEntryFollowsTheSetting) {
  // A stale entry is written first. With AutoStartOff 0, bye replaces it with a desktop entry;
  // with 1, bye removes it. Either way no ".part" file may remain.
  for (const int off : {0, 1}) {
    SCOPED_TRACE(off);
    ExitFixture fx;
    WriteAutostartEntry(fx.fake.shell.startup_folder, "stale");
    fx.f().settings.AutoStartOff = static_cast<std::int16_t>(off);
    fx.f().bye();
    ASSERT_EQ(fx.entry_exists(), off == 0);
    if (off != 0) continue;
    const std::string text = fakes::TempFolder::read(fx.entry());
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    const std::string install = std::filesystem::absolute(fx.f().InstallFolder).string();
    EXPECT_NE(text.find("Exec=\"/opt/vocari/bin/vocari\" --install-folder \"" + install + "\"\n"), std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(fx.entry().string() + ".part"));
  }
}

TEST(ExitProcedure, ExecArgumentsAreQuotedForTheDesktopEntry) {
  // The expected text encodes the quoting rules. Double quotes, '$' and '\' get a backslash, that
  // backslash is doubled again in the entry, and '%' is doubled. So "/srv/k$v\100%" becomes
  // "/srv/k\\$v\\\\100%%".
  const std::string text = AutostartEntryText("/opt/my \"box\"/vocari", "/srv/k$v\\100%");
  EXPECT_NE(text.find(R"(Exec="/opt/my \\"box\\"/vocari" --install-folder "/srv/k\\$v\\\\100%%")"), std::string::npos)
      << text;
}

TEST(ExitProcedure, AnExitBeforeTheSettingsWereReadDecidesNothingAboutAutostart) {
  // Without a catalogue, Form_Load shows the box and then calls bye. After 10 s on the fake loop
  // it has stopped, and because the settings were never read, no autostart entry is written.
  fakes::FormFixture f("", /*with_catalogue=*/false);
  f.form->Form_Load();  // no catalogue: the box, then bye
  f.loop.WaitSeconds(10);
  EXPECT_TRUE(f.loop.stop_requested());
  EXPECT_FALSE(std::filesystem::exists(f.fake.shell.startup_folder / kAutostartFile));
}

TEST(Shutdown, PowersOffWithForceAfterTheAutostartStepThenLeaves) {
  ExitFixture fx;
  fx.f().settings.AutoStartOff = 0;
  // Right from choice 1 moves to 2, the power-off caption.
  fx.keys({"Alt+F4", "Right", "Enter"});  // 關機
  EXPECT_EQ(fx.fake.power.requests, (std::vector<std::string>{"poweroff(force)"}));
  EXPECT_TRUE(fx.entry_exists());
  EXPECT_FALSE(fx.dialog().Visible());
  const auto& steps = fx.f().exit_procedure.steps();
  ASSERT_GE(steps.size(), 3u);
  // The autostart entry is written before the forced power-off is requested; only after that does
  // bye begin, with "media stopped".
  EXPECT_EQ(steps[0], "autostart written");
  EXPECT_EQ(steps[1], "power off requested");
  EXPECT_EQ(steps[2], "media stopped") << "then bye, as when the session closes the window";
  EXPECT_TRUE(fx.loop.stop_requested());
}

TEST(Shutdown, ARefusalKeepsThePlayerRunningAndLogsOneEntry) {
  ExitFixture fx;
  // The fake power service refuses with this reason, and the refusal must come back in the log and
  // as the 【無法關機】 title.
  fx.fake.power.refuse = "Access denied";
  fx.keys({"Alt+F4", "Right", "Enter"});
  EXPECT_EQ(fx.fake.power.requests.size(), 1u);
  EXPECT_FALSE(fx.dialog().Visible());
  EXPECT_FALSE(fx.f().exiting());
  EXPECT_FALSE(fx.loop.stop_requested());
  // After the refusal the player is not exiting, keys are accepted again, and the error log has an
  // entry that names Shutdown and the reason.
  EXPECT_TRUE(fx.f().KeyReady);
  const std::string log = fx.log();
  EXPECT_NE(log.find("Shutdown"), std::string::npos);
  EXPECT_NE(log.find("Access denied"), std::string::npos);
  EXPECT_EQ(fx.f().LblTitle.text(), "【無法關機】");
  // Keys still work: the dialog opens again.
  fx.press("Alt+F4");
  EXPECT_TRUE(fx.dialog().Visible());
}

}  // namespace
}  // namespace vocari
