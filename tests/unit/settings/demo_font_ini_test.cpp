// The demo install folder's definition file, in UTF-8 and in Big5, loads to the same settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_font_installer.h"
#include "settings/definition_file.h"
#include "unit/settings/temp_folder.h"
#include "util/text_encoding.h"

namespace vocari::settings {
namespace {

// Checks that both copies of the demo definition file decode to the same text, and that
// LoadSettings gives equal Settings from each while leaving the fake dialogs' boxes and the fake
// installer's installed list empty. It also checks that the values match the demo file.
TEST(DemoFontIni, BothEncodingsLoadToTheSameSettingsWithoutBoxes) {
  // The source tree: from the environment, else from where this file was compiled.
  const char* source = std::getenv("VOCARI_SOURCE_DIR");
  // Without VOCARI_SOURCE_DIR, four parent_path calls climb from
  // tests/unit/settings/demo_font_ini_test.cpp to the tree root: the first drops the file name,
  // the next three drop settings, unit and tests.
  const std::filesystem::path root =
      source != nullptr ? std::filesystem::path(source)
                        : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  if (!std::filesystem::is_regular_file(root / "demo" / "FONT.INI")) {
    GTEST_SKIP() << "demo/FONT.INI not found under " << root << " (set VOCARI_SOURCE_DIR)";
  }
  const auto demo_folder = [&] { return root / "demo"; };
  const std::string utf8 = testing::read_bytes(demo_folder() / "FONT.INI");
  const std::string big5 = testing::read_bytes(demo_folder() / "FONT.big5.INI");
  ASSERT_FALSE(utf8.empty());
  ASSERT_TRUE(text::valid_utf8(utf8));
  ASSERT_FALSE(text::valid_utf8(big5));  // really Big5, not a second UTF-8 copy
  // Equal bytes after decoding mean both files carry the same text, so any difference in the
  // loaded Settings below can only come from how each encoding is read.
  ASSERT_EQ(text::to_utf8(big5, text::Encoding::Big5), utf8);

  testing::TempFolder install;
  fakes::FakeDialogs dialogs;
  fakes::FakeFontInstaller fonts;
  DefinitionFile definition(install.path(), dialogs, fonts);

  testing::write_bytes(install / "FONT.INI", utf8);
  Settings from_utf8;
  definition.LoadSettings(from_utf8);
  // Overwriting the same FONT.INI lets one DefinitionFile load both encodings from one path.
  testing::write_bytes(install / "FONT.INI", big5);
  Settings from_big5;
  definition.LoadSettings(from_big5);

  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(fonts.installed.empty());
  EXPECT_EQ(from_utf8, from_big5);

  const Settings& s = from_utf8;
  EXPECT_EQ(s.sWidth, 800);
  EXPECT_EQ(s.sHigh, 600);
  EXPECT_EQ(s.sColor, 0);
  EXPECT_EQ(s.sFreq, 60);
  EXPECT_EQ(s.fntNameBig2, "36");
  EXPECT_EQ(s.fntColor2, "16777215");
  EXPECT_EQ(s.WelcomeText, "歡迎光臨 Vocari 點歌機 - 請輸入五位數歌號點歌");
  EXPECT_EQ(s.MarqueeSpeed, 300);
  EXPECT_EQ(s.GoodByeText, "歌曲播畢");
  EXPECT_EQ(s.RandomOff, 1);
  EXPECT_EQ(s.RandomLanguage, "全部");
  EXPECT_EQ(s.AutoStartOff, 1);
  EXPECT_FALSE(s.CloseShell);
  EXPECT_TRUE(s.KeySoundOn);
  EXPECT_EQ(s.PlayDelaySeconds, 0);
  EXPECT_EQ(s.AspectName, "4:3");
  EXPECT_EQ(s.ScreenRatioStep, 3);
  EXPECT_EQ(s.BalancerLevel, 10);
  EXPECT_EQ(s.BalancerStep, 1);
  EXPECT_EQ(s.GenderKeySteps, 4);
  EXPECT_FALSE(s.KeySwitchEnabled);
  EXPECT_TRUE(s.ContinueSingingEnabled);
  // The demo file cannot name the random temporary folder, so these paths come from joining folder
  // names with the install path given to DefinitionFile.
  EXPECT_EQ(s.IdleVideoFolder, install / "AVI");
  EXPECT_EQ(s.IdlePictureFolder, install / "PIC");
}

}  // namespace
}  // namespace vocari::settings
