// The real program, headless: leaving through the exit dialog, the popup menu by the mouse and
// the brightness keys on the screenshot.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <nlohmann/json.hpp>

#include "integration/app/headless_fixture.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

struct ExitPopupRun : HeadlessRun {
  // The expected location of the entry under the run's config folder. Tests compare the dump's
  // autostart path and the file's existence against it.
  fs::path entry() { return runtime / "config" / "autostart" / "vocari.desktop"; }
  void start_with_session(bool on) {
    const fs::path ini = install / "FONT.INI";
    std::string text = fakes::TempFolder::read(ini);
    const auto at = text.find("[開機啟動]\n啟動=");
    ASSERT_NE(at, std::string::npos);
    // Overwrites the one character after the key: on writes '0' and off writes '1'. The ASSERT
    // stops the test if the key is missing from FONT.INI.
    text[at + std::string("[開機啟動]\n啟動=").size()] = on ? '0' : '1';
    install.write("FONT.INI", text);
  }
  // The mean of all channels of a screenshot, 0..255.
  static double mean(const fs::path& png) {
    // Returns -1 when the image cannot be loaded, which then fails any comparison against 0.
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    double sum = 0;
    for (int y = 0; y < s->h; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      // After conversion to ARGB8888, each pixel is one 32-bit word. The shifts take red, green
      // and blue and leave alpha out.
      for (int x = 0; x < s->w; ++x) sum += ((row[x] >> 16) & 0xFF) + ((row[x] >> 8) & 0xFF) + (row[x] & 0xFF);
    }
    // For example, a 2x1 image with one white and one black pixel gives 765 / 6 = 127.5.
    const double m = sum / (3.0 * s->w * s->h);
    SDL_FreeSurface(s);
    return m;
  }
};

TEST_F(ExitPopupRun, ExitKeyThenDesktopEndsWithStatusZeroAndWritesTheAutostartEntry) {
  // Both settings run in one test, and SCOPED_TRACE labels any failure with the pass. The second
  // pass starts from the FONT.INI the first pass rewrote.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    start_with_session(on);
    // With the setting off, a stale entry is planted first, so the later fs::exists false shows
    // that the exit removed it.
    if (!on) {  // an entry an earlier run left is removed
      fs::create_directories(entry().parent_path());
      std::ofstream(entry()) << "[Desktop Entry]\n";
    }
    // 桌面 is highlighted on opening; Enter leaves. The dump after the 10 s wait never comes.
    const RunResult r = run("wait 2\nkey Alt+F4\ndump\nkey Enter\nwait 10\ndump\n", install.path());
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto dumps = r.dumps();
    // Only the dump before Enter may appear. A second dump would mean the program was still
    // running after the 10 s wait.
    ASSERT_EQ(dumps.size(), 1u) << "the program ended within the wait";
    EXPECT_TRUE(dumps[0]["exit_dialog"]["visible"].get<bool>());
    EXPECT_EQ(dumps[0]["ExitChoice"], 1);
    EXPECT_EQ(dumps[0]["exit_dialog"]["captions"][1]["in_color"], 0x00FFFF);
    EXPECT_EQ(dumps[0]["autostart"]["path"], entry().string());
    ASSERT_EQ(fs::exists(entry()), on);
    if (on) {
      const std::string text = fakes::TempFolder::read(entry());
      EXPECT_NE(text.find("--install-folder \"" + install.path().string() + "\""), std::string::npos) << text;
      EXPECT_NE(text.find("Exec=\"" + fs::canonical(binary).string() + "\""), std::string::npos) << text;
    }
  }
}

TEST_F(ExitPopupRun, ShutdownHeadlessOnlyRecordsThePowerOffAndLeaves) {
  // Right moves the highlight from choice 1 to 2. Ending with status 0 and a single dump shows a
  // headless shutdown still leaves within the wait.
  const RunResult r = run("wait 2\nkey Alt+F4\nkey Right\ndump\nkey Enter\nwait 10\ndump\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["ExitChoice"], 2);
}

TEST_F(ExitPopupRun, CancelLeavesItRunning) {
  // Two Left presses from the highlighted choice 1 end on choice 0, which the dump shows as
  // ExitChoice 0.
  const RunResult r = run("wait 2\nkey Alt+F4\nkey Left\nkey Left\nkey Enter\nwait 3\ndump\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_FALSE(dumps[0]["exit_dialog"]["visible"].get<bool>());
  EXPECT_EQ(dumps[0]["ExitChoice"], 0);
  EXPECT_TRUE(dumps[0]["exit_dialog"]["steps"].empty()) << "nothing of the exit ran";
}

// The popup opens where the pointer is parked (left edge, row 598 at 800x600) and opens upwards;
// its submenus open to the right. The points clicked are checked against the dump's rectangles.
TEST_F(ExitPopupRun, TheKeyUpItemOfThePopupRaisesTheKeyAsF5Does) {
  if (!std::filesystem::exists(install.path() / "SONGS"))
    GTEST_SKIP() << "build the demo songs (target demo_media) first";
  const fs::path shot = work / "popup.png";
  // After the item, F6 takes the key back down and F5 must bring it to the same value again.
  const RunResult r =
      run("wait 2\ntype 12341\nwait 3\ndump\nrclick 400 300\nclick 95 486\ndump\nscreenshot " + shot.string() +
              "\nclick 293 467\nwait 0.5\ndump\nkey F6\nwait 0.5\nkey F5\nwait 0.5\ndump\nquit\n",
          install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = r.dumps();
  // Four dumps: one once the song plays, one with the popup open, one after the menu item, and one
  // after F6 then F5.
  ASSERT_EQ(d.size(), 4u) << r.out;
  ASSERT_TRUE(d[0]["playing"].get<bool>()) << "a song plays";
  const auto& popup = d[1]["popup"];
  ASSERT_TRUE(popup["visible"].get<bool>());
  EXPECT_EQ(popup["submenu"], "mnuPitchControl");
  // The bounds are half-open: an item at x 90 with width 100 covers x 90 to 189.
  auto contains = [&](const char* name, int x, int y) {
    for (const auto& item : popup["items"])
      if (item["name"] == name)
        return x >= item["x"].get<int>() && x < item["x"].get<int>() + item["width"].get<int>() &&
               y >= item["y"].get<int>() && y < item["y"].get<int>() + item["height"].get<int>();
    return false;
  };
  EXPECT_TRUE(contains("mnuPitchControl", 95, 486)) << popup.dump();
  ASSERT_TRUE(contains("mnuPitchAdd", 293, 467)) << popup.dump();
  EXPECT_FALSE(d[2]["popup"]["visible"].get<bool>());
  const int start = d[0]["sldPitch"]["Value"], by_menu = d[2]["sldPitch"]["Value"], by_key = d[3]["sldPitch"]["Value"];
  EXPECT_GT(by_menu, start);
  EXPECT_EQ(by_key, by_menu) << "the item does what F5 does";
  // A mean above 0 shows the screenshot was written and is not all black.
  EXPECT_GT(mean(shot), 0);
}

TEST_F(ExitPopupRun, TheBrightnessKeysChangeTheScreenshot) {
  const fs::path a = work / "a.png", b = work / "b.png", c = work / "c.png", e = work / "e.png";
  const RunResult r =
      run("wait 3\nscreenshot " + a.string() + "\nkey Ctrl+KPPlus\nkey Ctrl+KPPlus\nwait 0.3\nscreenshot " +
              b.string() + "\nkey Ctrl+KPMultiply\nwait 0.3\nscreenshot " + c.string() +
              "\nkey Ctrl+KPMinus\nkey Ctrl+KPMinus\nkey Ctrl+KPMinus\nkey Ctrl+KPMinus\nwait 0.3\ndump\n"
              "screenshot " +
              e.string() + "\nquit\n",
          install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each change must shift the mean by more than 5 levels, while the restore must land within 2 of
  // the start.
  const double start = mean(a), brighter = mean(b), restored = mean(c), darker = mean(e);
  EXPECT_GT(brighter, start + 5) << start << " -> " << brighter;
  EXPECT_NEAR(restored, start, 2.0);
  EXPECT_LT(darker, start - 5) << start << " -> " << darker;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0]["brightness"]["BrightnessStep"], 30) << "40 + 10, then the restore, then 4 steps down";
  EXPECT_EQ(d[0]["brightness"]["applied_by"], "renderer");
}

}  // namespace
}  // namespace vocari
