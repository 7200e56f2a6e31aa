// The screen ratio: each step's video area per screen width, the cycle, the stored setting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_font_installer.h"
#include "settings/definition_file.h"
#include "settings/profile_file.h"
#include "unit/playback/playback_fixture.h"

namespace vocari::display {
namespace {

// Each case holds the screen size, the ratio name, the expected picture area and the expected
// video size.
struct RatioCase {
  int width, height;
  const char* name;
  Rect picture;
  int video_w, video_h;
};

// For 16:9 the height is the width times 9/16, so 800 gives 450. At 1:1 on 800x600 the area is 840
// wide at x 0. An empty name leaves the full area and a video size of 0x0.
TEST(ScreenRatio, CorrectAspectSizesThePictureForEachRatioAndWidth) {
  const RatioCase cases[] = {
      {640, 480, "4:3", {20, 0, 640, 480}, 640, 480},    {800, 600, "4:3", {20, 0, 800, 600}, 800, 600},
      {1024, 768, "4:3", {20, 0, 1024, 768}, 1024, 768}, {640, 480, "16:9", {20, 80, 640, 360}, 640, 360},
      {800, 600, "16:9", {20, 100, 800, 450}, 800, 450}, {1024, 768, "16:9", {20, 120, 1024, 576}, 1024, 576},
      {800, 600, "1:1", {0, 0, 840, 600}, 840, 600},     {800, 600, "", {0, 0, 800, 600}, 0, 0}};
  for (const RatioCase& c : cases) {
    // Every case builds a fresh fixture, so no setting carries over.
    playback::PlaybackFixture fx;
    Form1& f = fx.f();
    f.settings.sWidth = static_cast<std::int16_t>(c.width);
    f.settings.sHigh = static_cast<std::int16_t>(c.height);
    f.settings.AspectName = c.name;
    f.Picture1 = {0, 0, 800, 600};
    f.ratio.CorrectAspect();
    EXPECT_EQ(f.Picture1.x, c.picture.x) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.y, c.picture.y) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.w, c.picture.w) << c.width << " " << c.name;
    EXPECT_EQ(f.Picture1.h, c.picture.h) << c.width << " " << c.name;
    EXPECT_EQ(f.ratio.video_width, c.video_w) << c.width << " " << c.name;
    EXPECT_EQ(f.ratio.video_height, c.video_h) << c.width << " " << c.name;
  }
}

// From step 0, each Alt+S moves on in the order 1:1, 16:9, 4:3, then back to 1:1. Each press shows
// the title and writes 比例= with the new ratio into the definition file.
TEST(ScreenRatio, TheKeyWalksTheRatiosAndStoresEach) {
  playback::PlaybackFixture fx;
  Form1& f = fx.f();
  f.KeyReady = true;
  f.settings.ScreenRatioStep = 0;
  for (const char* expected : {"1:1", "16:9", "4:3", "1:1"}) {
    fx.press("Alt+S");
    EXPECT_EQ(f.settings.AspectName, expected);
    EXPECT_EQ(f.LblTitle.text(), std::string("【螢幕比例】 ") + expected);
    EXPECT_NE(fakes::TempFolder::read(f.deffile.path()).find(std::string("比例=") + expected), std::string::npos);
  }
}

// Playing with a stored 16:9 sets ScreenRatioStep to 2 and sizes the picture to y 100 and height
// 450. The composed frame uses that height.
TEST(ScreenRatio, OpeningAVideoReappliesTheStoredRatio) {
  playback::PlaybackFixture fx;
  Form1& f = fx.f();
  f.settings.AspectName = "16:9";
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  EXPECT_EQ(f.settings.AspectName, "16:9");
  EXPECT_EQ(f.settings.ScreenRatioStep, 2);
  EXPECT_EQ(f.Picture1.y, 100);
  EXPECT_EQ(f.Picture1.h, 450);
  EXPECT_EQ(f.compose_frame().video.h, 450) << "the frame draws the video in the sized area";
}

// Each opened video stores the ratio twice. A file that already holds it is not written, and
// an empty ratio is never written, so a definition file that cannot be written (a folder, a
// FIFO, a file over the size cap) or one without a ratio puts no box before any song.
TEST(ScreenRatio, OpeningVideosWritesNeitherAnUnchangedNorAnEmptyRatio) {
  // The ratio section plus a comment line of kMaxFileBytes dashes puts the file over the cap.
  const std::string huge = "[螢幕比例]\n比例=16:9\n;" + std::string(settings::ProfileFile::kMaxFileBytes, '-') + "\n";
  enum class Kind { Regular, Folder, Fifo };
  const struct {
    const char* what;
    Kind kind;
    std::string contents;
    const char* aspect;
  } cases[] = {
      {"no ratio in the file", Kind::Regular, fakes::FormFixture::default_ini(), ""},
      {"the ratio already stored", Kind::Regular, "[螢幕比例]\r\n比例 = \"4:3\"\r\n", "4:3"},
      {"a file over the size cap", Kind::Regular, huge, "16:9"},
      {"a folder", Kind::Folder, "", ""},
      {"a FIFO", Kind::Fifo, "", ""},
  };
  // For each case the definition file is removed and remade as a regular file, a folder or a FIFO.
  // Its inode is recorded before two songs are played through with 'D'.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    playback::PlaybackFixture fx;
    Form1& f = fx.f();
    const auto ini = f.deffile.path();
    std::filesystem::remove(ini);
    if (c.kind == Kind::Regular) fx.install.write("FONT.INI", c.contents);
    if (c.kind == Kind::Folder) std::filesystem::create_directory(ini);
    if (c.kind == Kind::Fifo) {
      // A FIFO gives the definition file's path something that can be read or opened but is not a
      // regular file.
      ASSERT_EQ(::mkfifo(ini.c_str(), 0644), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);
    f.settings.AspectName = c.aspect;
    fx.pick("20001");
    fx.pick("20002");
    ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
    fx.press('D');
    ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }));
    EXPECT_EQ(fx.box_texts(), std::vector<std::string>{});
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    // The same inode shows the path was not replaced, for example by writing a new file and
    // renaming it over the old one.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    if (c.kind == Kind::Regular) {
      EXPECT_EQ(fakes::TempFolder::read(ini), c.contents);
    }
    EXPECT_EQ(f.settings.AspectName, c.aspect);

    // The next start-up reads the file without complaint.
    fakes::FakeDialogs dialogs;
    fakes::FakeFontInstaller fonts;
    settings::DefinitionFile next(fx.install.path(), dialogs, fonts);
    settings::Settings loaded;
    next.LoadSettings(loaded);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text;
    EXPECT_EQ(loaded.AspectName, c.kind == Kind::Regular ? c.aspect : "");
  }
}

// A real change is still written, and still reported when it cannot be.
TEST(ScreenRatio, AChangedRatioIsWrittenOrItsFailureShown) {
  // The file is over the size cap, so the Alt+S change cannot be written. The failure must show as
  // one box, while the in-memory ratio still moves to 4:3.
  playback::PlaybackFixture fx;
  Form1& f = fx.f();
  const auto ini = f.deffile.path();
  fx.install.write("FONT.INI", "[螢幕比例]\n比例=16:9\n;" + std::string(settings::ProfileFile::kMaxFileBytes, '-'));
  f.KeyReady = true;
  f.settings.AspectName = "16:9";
  f.settings.ScreenRatioStep = 2;
  fx.press("Alt+S");  // 16:9 -> 4:3, which the oversized file cannot take
  EXPECT_EQ(f.settings.AspectName, "4:3");
  EXPECT_EQ(fx.box_texts(), std::vector<std::string>{"系統內部發生無法預期錯誤"});
}

}  // namespace
}  // namespace vocari::display
