/*
 * Loads FONT.INI from a temporary install folder into Settings through DefinitionFile. Fake
 * message boxes and a fake font installer record what the loader shows and installs. A missing
 * file yields the defaults. In a present file each key is parsed, checked against its range and
 * stored; a rejected value sometimes falls back to a default and sometimes leaves what the
 * Settings held before loading. Single keys are also read and written through the KeySection,
 * KeyKey and KeyValue fields, and a write keeps the file's other lines, its line endings and its
 * UTF-16 encoding.
 */
#include "settings/definition_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fake_dialogs.h"
#include "fakes/fake_font_installer.h"
#include "unit/settings/temp_folder.h"
#include "util/text_encoding.h"

namespace vocari::settings {
namespace {

using namespace std::string_literals;
using testing::read_bytes;
using testing::write_bytes;

class DefinitionFileTest : public ::testing::Test {
 protected:
  void write_ini(std::string_view utf8) { write_bytes(folder_ / "FONT.INI", utf8); }
  // LoadSettings fills the Settings it is given in place. This lets a test seed values that a
  // rejected key must leave untouched.
  Settings load(Settings start = {}) {
    definition_.LoadSettings(start);
    return start;
  }

  testing::TempFolder folder_;
  fakes::FakeDialogs dialogs_;
  fakes::FakeFontInstaller fonts_;
  // Declared after the folder and the fakes, so those members are constructed before references to
  // them are passed in.
  DefinitionFile definition_{folder_.path(), dialogs_, fonts_};
};

// What a machine without FONT.INI runs with: every switch on (0 = on) and every limit applied.
Settings defaults_for(const std::filesystem::path& install) {
  // Fields not set here keep the value a default-constructed Settings has. The three idle folders
  // sit under the given install folder.
  Settings s;
  s.sWidth = 640;
  s.sHigh = 480;
  s.sFreq = 60;
  s.AmplifierLevel = 10000;
  s.BassLevel = 1000;
  s.KeySoundOn = true;
  s.TrebleLevel = 10000;
  s.IdleVideoFolder = install / "AVI";
  s.IdleMidiFolder = install / "MIDI";
  s.IdlePictureFolder = install / "PIC";
  s.VocalCutLevel = 100;
  s.CloseShell = true;
  s.ContinueSingingEnabled = true;
  return s;
}

TEST_F(DefinitionFileTest, MissingFileGivesTheDefaultsWithoutBoxes) {
  // FONT.INI is looked for directly in the folder the object was built with.
  EXPECT_EQ(definition_.path(), folder_ / "FONT.INI");
  EXPECT_EQ(load(), defaults_for(folder_.path()));
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_TRUE(fonts_.installed.empty());
}

// Holds one key's rule. The INI text replaces FONT.INI, start seeds the Settings, and check
// receives the install folder so that relative paths can be compared.
struct RuleCase {
  const char* name;
  std::string ini;
  std::function<void(Settings&)> start;  // state before loading (nullptr: all zero)
  std::function<void(const Settings&, const std::filesystem::path& install)> check;
};

// Some traced rules: a width of 641 or 700 becomes 800 and 1024 stays, while 1280 falls back to
// 640 though ScrWidth keeps the raw text. 640.4 reads as 640, 800x600 reads as 800, and a height
// of 700 becomes 768. An amplifier value of 31000 becomes 30000, but 40000 resets to 10000. On a
// rejected value some keys reset to a default and others keep their starting value, which is why
// the balancer -5, unknown ratio, maybe and loud cases seed one first. Decimal integers round half
// to even: 2.5 gives 2 and 3.5 gives 4.
TEST_F(DefinitionFileTest, EachKeyFollowsItsRule) {
  using P = std::filesystem::path;
  // clang-format off
  const RuleCase cases[] = {
      {"width 1280", "[螢幕寬度]\n寬度=1280\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 640); EXPECT_EQ(s.ScrWidth, "1280"); }},
      {"width 700", "[螢幕寬度]\n寬度=700\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 800); }},
      {"width 641", "[螢幕寬度]\n寬度=641\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 800); }},
      {"width 1024", "[螢幕寬度]\n寬度=1024\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 1024); }},
      {"width 640.4", "[螢幕寬度]\n寬度=640.4\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 640); }},
      {"width 800x600", "[螢幕寬度]\n寬度=800x600\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.sWidth, 800); EXPECT_EQ(s.ScrWidth, "800x600"); }},
      {"height 700", "[螢幕高度]\n高度=700\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sHigh, 768); }},
      {"height 600", "[螢幕高度]\n高度=600\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sHigh, 600); }},
      {"height 1080", "[螢幕高度]\n高度=1080\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sHigh, 480); }},
      {"colour 24", "[螢幕色彩]\n色彩=24\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sColor, 0); }},
      {"colour 16", "[螢幕色彩]\n色彩=16\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sColor, 16); }},
      {"rate 50", "[螢幕頻率]\n頻率=50\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sFreq, 60); }},
      {"rate 300", "[螢幕頻率]\n頻率=300\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sFreq, 60); }},
      {"rate 99999", "[螢幕頻率]\n頻率=99999\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sFreq, 60); }},
      {"rate 75", "[螢幕頻率]\n頻率=75\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.sFreq, 75); }},
      {"amplifier 0", "[擴大機]\n數值=0\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.AmplifierLevel, 10000); }},
      {"amplifier 40000 does not convert", "[擴大機]\n數值=40000\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.AmplifierLevel, 10000); }},
      {"amplifier 31000", "[擴大機]\n數值=31000\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.AmplifierLevel, 30000); }},
      {"amplifier 20000", "[擴大機]\n數值=20000\n啟動=1\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.AmplifierLevel, 20000); EXPECT_EQ(s.AmplifierSwitch, 1); }},
      {"balancer 12345", "[音量平衡器]\n數值=12345\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 10); EXPECT_EQ(s.BalancerStep, 1); }},
      {"balancer 30000", "[音量平衡器]\n數值=30000\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 30); EXPECT_EQ(s.BalancerStep, 5); }},
      {"balancer 29999", "[音量平衡器]\n數值=29999\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 25); EXPECT_EQ(s.BalancerStep, 4); }},
      {"balancer 9999", "[音量平衡器]\n數值=9999\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 5); EXPECT_EQ(s.BalancerStep, 0); }},
      {"balancer -5", "[音量平衡器]\n數值=-5\n", [](Settings& s) { s.BalancerLevel = 15; s.BalancerStep = 2; },
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 15); EXPECT_EQ(s.BalancerStep, 2); }},
      {"balancer abc", "[音量平衡器]\n數值=abc\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.BalancerLevel, 0); EXPECT_EQ(s.BalancerStep, 0); }},
      {"bass 9000", "[超低重音]\n數值=9000\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.BassLevel, 8000); }},
      {"bass 0", "[超低重音]\n數值=0\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.BassLevel, 1000); }},
      {"bass 500", "[超低重音]\n數值=500\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.BassLevel, 500); }},
      {"treble 0", "[高音強度]\n數值=0\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.TrebleLevel, 10000); }},
      {"treble 5000", "[高音強度]\n數值=5000\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.TrebleLevel, 5000); }},
      {"shell abc", "[程式管理員]\n數值=abc\n", nullptr, [](const Settings& s, const P&) { EXPECT_TRUE(s.CloseShell); }},
      {"shell 1", "[程式管理員]\n數值=1\n", nullptr, [](const Settings& s, const P&) { EXPECT_FALSE(s.CloseShell); }},
      {"shell 0", "[程式管理員]\n數值=0\n", nullptr, [](const Settings& s, const P&) { EXPECT_TRUE(s.CloseShell); }},
      {"media paths", "[媒體路徑]\nAVI=/srv/karaoke/avi\nMIDI=music\\midi\n", nullptr,
       [](const Settings& s, const P& install) {
         // The absolute AVI path is kept as written. The relative MIDI path, written with a
         // backslash, lands under the install folder with a forward slash. The absent PIC key
         // keeps the default folder.
         EXPECT_EQ(s.IdleVideoFolder, P("/srv/karaoke/avi"));
         EXPECT_EQ(s.IdleMidiFolder, install / "music/midi");
         EXPECT_EQ(s.IdlePictureFolder, install / "PIC");
       }},
      {"ratio 16:9", "[螢幕比例]\n比例=16:9\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.ScreenRatioStep, 2); EXPECT_EQ(s.AspectName, "16:9"); }},
      {"ratio 4:3", "[螢幕比例]\n比例=4:3 標準\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.ScreenRatioStep, 3); }},
      {"ratio 1:1", "[螢幕比例]\n比例=1:1\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.ScreenRatioStep, 1); }},
      {"ratio unknown", "[螢幕比例]\n比例=21:9\n", [](Settings& s) { s.ScreenRatioStep = 3; },
       [](const Settings& s, const P&) { EXPECT_EQ(s.ScreenRatioStep, 3); EXPECT_EQ(s.AspectName, "21:9"); }},
      {"gender steps", "[男女調]\n數值=9\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.GenderKeySteps, 5); }},
      {"gender steps negative", "[男女調]\n數值=-2\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.GenderKeySteps, 0); }},
      {"speed", "[歌曲速度]\n數值=150\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.startSpeed, 100); }},
      {"speed negative", "[歌曲速度]\n數值=-1\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.startSpeed, 0); }},
      {"volume step blanks", "[音量步進]\n數值=1 0\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VolumeStep, 10); }},
      {"volume step 200", "[音量步進]\n數值=200\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VolumeStep, 100); }},
      {"volume step -5", "[音量步進]\n數值=-5\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VolumeStep, 0); }},
      {"vocal cut 50", "[消除人聲]\n數值=50\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VocalCutLevel, 100); }},
      {"vocal cut 2000", "[消除人聲]\n數值=2000\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VocalCutLevel, 1000); }},
      {"vocal cut 500", "[消除人聲]\n數值=500\n", nullptr, [](const Settings& s, const P&) { EXPECT_EQ(s.VocalCutLevel, 500); }},
      {"goodbye text cut at NUL", "[歌曲播畢]\n文字=再見\0xyz\n"s, nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.GoodByeText, "再見"); }},
      {"key sound on", "[按鍵響聲]\n啟動=0\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_TRUE(s.KeySoundOn); EXPECT_EQ(s.KeySoundSetting, 0); }},
      {"key sound off", "[按鍵響聲]\n啟動=1\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_FALSE(s.KeySoundOn); EXPECT_EQ(s.KeySoundSetting, 1); }},
      {"continue singing off", "[接唱開關]\n數值=2\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_FALSE(s.ContinueSingingEnabled); }},
      {"key switch True", "[切換聲調]\n數值=True\n", nullptr, [](const Settings& s, const P&) { EXPECT_TRUE(s.KeySwitchEnabled); }},
      {"key switch -1", "[切換聲調]\n數值=-1\n", nullptr, [](const Settings& s, const P&) { EXPECT_TRUE(s.KeySwitchEnabled); }},
      {"key switch maybe", "[切換聲調]\n數值=maybe\n", [](Settings& s) { s.KeySwitchEnabled = true; },
       [](const Settings& s, const P&) { EXPECT_TRUE(s.KeySwitchEnabled); }},
      {"delay is long", "[延遲播放]\n數值=100000\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.PlayDelaySeconds, 100000); }},
      {"int rounds half to even", "[Mic感應值]\n數值=2.5\n[跑馬燈速度]\n速度=3.5\n", nullptr,
       [](const Settings& s, const P&) { EXPECT_EQ(s.MicThreshold, 2); EXPECT_EQ(s.MarqueeSpeed, 4); }},
      {"bad int keeps the setting", "[Mic感應值]\n數值=loud\n", [](Settings& s) { s.MicThreshold = 30; },
       [](const Settings& s, const P&) { EXPECT_EQ(s.MicThreshold, 30); }},
      {"switches as read", "[開機啟動]\n啟動=1\n[隨機播]\n啟動=1\n語言=國語\n[鼓勵掌聲]\n啟動=1\n[錄音開關]\n數值=1\n", nullptr,
       [](const Settings& s, const P&) {
         // These switches keep the number as read, with 1 meaning off, rather than turning it into
         // a boolean.
         EXPECT_EQ(s.AutoStartOff, 1);
         EXPECT_EQ(s.RandomOff, 1);
         EXPECT_EQ(s.RandomLanguage, "國語");
         EXPECT_EQ(s.ApplauseOff, 1);
         EXPECT_EQ(s.RecordSwitch, 1);
       }},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites FONT.INI, so sections from an earlier case cannot leak into the next
    // one.
    write_ini(c.ini);
    Settings start;
    if (c.start) c.start(start);
    const Settings s = load(start);
    c.check(s, folder_.path());
    // The fake keeps every box across cases. A box raised by any case fails this check for that
    // case and for every later one.
    EXPECT_TRUE(dialogs_.boxes.empty());
  }
}

TEST_F(DefinitionFileTest, FontFilesAreInstalledAndTheirFamiliesKept) {
  // The fake reports a family name only for these two paths. The relative kaiu.ttf in the file is
  // looked up under the install folder.
  fonts_.families[folder_ / "fonts/kaiu.ttf"] = "標楷體";
  fonts_.families["/usr/share/fonts/x.ttf"] = "X Sans";
  write_ini(
      "[字體檔名]\n檔名=fonts\\kaiu.ttf\n[字體大小]\n大小=40\n[字體實色]\n實體色=65535\n[字體框色]\n外框色=0\n"
      "[字體檔名2]\n檔名2=/usr/share/fonts/x.ttf\n[字體大小2]\n大小2=36\n");
  Settings s = load();
  EXPECT_EQ(s.fntFileName, "fonts\\kaiu.ttf");
  EXPECT_EQ(s.fntName, "標楷體");
  EXPECT_EQ(s.fntNameBig, "40");
  EXPECT_EQ(s.fntColor, "65535");
  EXPECT_EQ(s.fntColorOut, "0");
  EXPECT_EQ(s.fntName2, "X Sans");
  EXPECT_EQ(s.fntNameBig2, "36");
  // Both fonts are installed in the order their keys appear. fntFileName keeps the name as
  // written, backslash included.
  ASSERT_EQ(fonts_.installed.size(), 2u);
  EXPECT_EQ(fonts_.installed[0], folder_ / "fonts/kaiu.ttf");
  EXPECT_EQ(fonts_.installed[1], std::filesystem::path("/usr/share/fonts/x.ttf"));

  write_ini("[字體檔名]\n檔名=missing.ttf\n");
  // missing.ttf has no family in the fake, so fntName stays empty while the file name is still
  // recorded.
  s = load();
  EXPECT_EQ(s.fntFileName, "missing.ttf");
  EXPECT_EQ(s.fntName, "");  // the caption keeps the default font
}

TEST_F(DefinitionFileTest, EmptyValueShowsTwoBoxesAndKeepsThePreviousValue) {
  // The second value holds only blanks, which counts as no value at all.
  write_ini("[跑馬燈速度]\n速度=250\n[伴唱或原唱]\n唱法=  \n");
  const Settings s = load();
  EXPECT_EQ(s.MarqueeSpeed, 250);
  EXPECT_EQ(s.LeadVocalMode, 250);  // the rule ran on the previous key's value
  // The first box reports the section and key as a fatal error with no icon. The second is the
  // general definition-file error with an exclamation icon.
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].title, "重大錯誤");
  EXPECT_EQ(dialogs_.boxes[0].icon, BoxIcon::None);
  EXPECT_EQ(dialogs_.boxes[0].text,
            "錯誤代碼:  0\n\n定義檔 FONT.INI 的 [伴唱或原唱] 唱法 沒有設定值\n\n【 內部發生錯誤 】");
  EXPECT_EQ(dialogs_.boxes[1].icon, BoxIcon::Exclamation);
  EXPECT_EQ(dialogs_.boxes[1].text, "系統內部發生無法預期錯誤-定義檔錯誤!!");
}

TEST_F(DefinitionFileTest, ReadSettingClearsTheSlotForAnAbsentKey) {
  write_ini("[s]\nk= v \n");
  definition_.KeySection = "s";
  definition_.KeyKey = "k";
  // ReadSetting takes the section and key from the fields and leaves the value, without its
  // surrounding blanks, in KeyValue.
  definition_.ReadSetting();
  EXPECT_EQ(definition_.KeyValue, "v");
  // An absent key clears KeyValue and shows no box, unlike an empty value met during LoadSettings.
  definition_.KeyKey = "absent";
  definition_.ReadSetting();
  EXPECT_EQ(definition_.KeyValue, "");
  EXPECT_TRUE(dialogs_.boxes.empty());
}

TEST_F(DefinitionFileTest, RandomPlaySwitchedOnStaysOnAfterARestart) {
  // The leading comment line must survive the rewrite.
  write_ini("; 隨機播\n[隨機播]\n啟動=1\n語言=全部\n");
  EXPECT_EQ(load().RandomOff, 1);
  definition_.KeySection = "隨機播";
  definition_.KeyKey = "啟動";
  definition_.KeyValue = "0";
  // WriteSetting replaces only the 啟動 value; the comment line and the 語言 line stay as they were.
  definition_.WriteSetting();
  EXPECT_TRUE(dialogs_.boxes.empty());
  EXPECT_EQ(read_bytes(folder_ / "FONT.INI"), "; 隨機播\n[隨機播]\n啟動=0\n語言=全部\n");

  fakes::FakeDialogs dialogs;
  // A fresh object with its own dialogs stands for a restart. The seeded 1 must be overwritten by
  // the 0 now in the file.
  DefinitionFile restarted(folder_.path(), dialogs, fonts_);
  Settings s;
  s.RandomOff = 1;
  restarted.LoadSettings(s);
  EXPECT_EQ(s.RandomOff, 0);
  EXPECT_EQ(s.RandomLanguage, "全部");
}

TEST_F(DefinitionFileTest, AUtf16FileIsLoadedAndWrittenInUtf16) {
  const auto le = [](std::string_view utf8) { return text::from_utf8(utf8, text::Encoding::Utf16LeBom).value(); };
  // The file is UTF-16 little-endian with a byte-order mark and CRLF line ends. Loading it gives
  // the same settings a UTF-8 file would.
  write_bytes(folder_ / "FONT.INI", le("[隨機播]\r\n啟動=1\r\n語言=全部\r\n[螢幕比例]\r\n比例=16:9\r\n"));
  const Settings s = load();
  EXPECT_EQ(s.RandomOff, 1);
  EXPECT_EQ(s.RandomLanguage, "全部");
  EXPECT_EQ(s.AspectName, "16:9");
  EXPECT_EQ(s.ScreenRatioStep, 2);
  definition_.KeySection = "隨機播";
  definition_.KeyKey = "啟動";
  definition_.KeyValue = "0";
  definition_.WriteSetting();
  EXPECT_TRUE(dialogs_.boxes.empty());
  // The write keeps the encoding, the mark and the CRLF ends, and changes only the one value.
  EXPECT_EQ(read_bytes(folder_ / "FONT.INI"), le("[隨機播]\r\n啟動=0\r\n語言=全部\r\n[螢幕比例]\r\n比例=16:9\r\n"));
}

TEST_F(DefinitionFileTest, FailedWriteShowsTheBox) {
  fakes::FakeDialogs dialogs;
  // The folder does not exist, so the write cannot create FONT.INI.
  DefinitionFile nowhere(folder_ / "missing-folder", dialogs, fonts_);
  nowhere.KeySection = "隨機播";
  nowhere.KeyKey = "啟動";
  nowhere.KeyValue = "0";
  nowhere.WriteSetting();
  // The failed write shows exactly one exclamation box instead of throwing.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, "系統內部發生無法預期錯誤");
  EXPECT_EQ(dialogs.boxes[0].icon, BoxIcon::Exclamation);
}

}  // namespace
}  // namespace vocari::settings
