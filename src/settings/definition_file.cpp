#include "settings/definition_file.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "settings/profile_file.h"
#include "settings/vb_convert.h"

namespace vocari::settings {
namespace {

constexpr std::string_view kAppTitle = "Vocari";
constexpr std::string_view kBlanks = " \t";

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

std::string_view before_nul(std::string_view s) { return s.substr(0, s.find('\0')); }

// A number read with Val, as the 16-bit setting it lands in (halves to even).
double whole(double value) { return vb::round_half_even(value); }

int16_t clamp16(int16_t value, int16_t low, int16_t high) { return std::clamp(value, low, high); }

// Display mode asked for: only the modes the screen layouts are made for.
int16_t width_mode(double width) {
  if (width <= 640) return 640;
  if (width <= 800) return 800;
  if (width <= 1024) return 1024;
  return 640;
}

int16_t height_mode(double height) {
  if (height <= 480) return 480;
  if (height <= 600) return 600;
  if (height <= 768) return 768;
  return 480;
}

// Definition files written on Windows separate folders with '\'.
std::filesystem::path file_path(std::string_view text) {
  std::string native(text);
  std::replace(native.begin(), native.end(), '\\', '/');
  return std::filesystem::path(native);
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

DefinitionFile::DefinitionFile(std::filesystem::path install_folder, Dialogs& dialogs, FontInstaller& fonts)
    : install_folder_(std::move(install_folder)), dialogs_(dialogs), fonts_(fonts) {}

std::filesystem::path DefinitionFile::path() const { return install_folder_ / kFileName; }

void DefinitionFile::ReadSetting() {
  std::optional<std::string> value;
  std::string failure;
  try {
    value = ProfileFile(path()).get(KeySection, KeyKey);
    if (!value) {
      KeyValue.clear();  // a key not in the file reads as empty text, without a box
      return;
    }
    if (!value->empty()) {
      KeyValue = std::string(trim(before_nul(*value)));
      return;
    }
    failure = "定義檔 " + std::string(kFileName) + " 的 [" + KeySection + "] " + KeyKey + " 沒有設定值";
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // No system error is behind these boxes, so the error number shown is 0.
  dialogs_.MsgBox("錯誤代碼:  0\n\n" + failure + "\n\n【 內部發生錯誤 】", BoxIcon::None, "重大錯誤");
  dialogs_.MsgBox("系統內部發生無法預期錯誤-定義檔錯誤!!", BoxIcon::Exclamation, kAppTitle);
}

void DefinitionFile::WriteSetting() {
  bool written = false;
  try {
    // A write that would not change the stored value is not made: callers store the same
    // value again and again (each opened video), and a file that cannot be written would
    // otherwise show its error box every time.
    ProfileFile file(path());
    if (file.get(KeySection, KeyKey) == KeyValue) return;
    written = file.set(KeySection, KeyKey, KeyValue);
  } catch (const std::exception&) {
    written = false;
  }
  if (!written) dialogs_.MsgBox("系統內部發生無法預期錯誤", BoxIcon::Exclamation, kAppTitle);
}

std::string DefinitionFile::install_font(const std::string& file_name) {
  if (file_name.empty()) return {};
  // Windows also wrote a temporary font resource file to learn the face name; the font
  // installer reads the name from the font file itself, so there is no such step here.
  return fonts_.InstallFontFile(install_folder_ / file_path(file_name));
}

std::filesystem::path DefinitionFile::folder_or_default(std::string_view value, std::string_view default_name) const {
  if (value.empty()) return install_folder_ / default_name;
  return install_folder_ / file_path(value);  // a relative folder is taken inside the install folder
}

void DefinitionFile::LoadSettings(Settings& s) {
  const auto read = [this](std::string_view section, std::string_view key) -> const std::string& {
    KeySection = section;
    KeyKey = key;
    ReadSetting();
    return KeyValue;
  };
  // Each key on its own: whatever goes wrong with one key, the loader goes on with the next.
  const auto step = [](auto&& rule) {
    try {
      rule();
    } catch (const std::exception&) {
    }
  };
  const auto to_int = [](std::string_view text, int16_t& setting) {
    if (const auto value = vb::CInt(text)) setting = *value;
  };
  const auto int_key = [&](std::string_view section, std::string_view key, int16_t& setting) {
    step([&] { to_int(read(section, key), setting); });
  };

  step([&] {
    s.fntFileName = read("字體檔名", "檔名");
    s.fntName = install_font(s.fntFileName);
  });
  step([&] { s.fntNameBig = read("字體大小", "大小"); });
  step([&] { s.fntColor = read("字體實色", "實體色"); });
  step([&] { s.fntColorOut = read("字體框色", "外框色"); });
  step([&] {
    s.fntFileName2 = read("字體檔名2", "檔名2");
    s.fntName2 = install_font(s.fntFileName2);
  });
  step([&] { s.fntNameBig2 = read("字體大小2", "大小2"); });
  step([&] { s.fntColor2 = read("字體實色2", "實體色2"); });
  step([&] { s.fntColorOut2 = read("字體框色2", "外框色2"); });

  step([&] {
    s.ScrWidth = read("螢幕寬度", "寬度");
    s.sWidth = width_mode(whole(vb::Val(s.ScrWidth)));
  });
  step([&] {
    s.ScrHigh = read("螢幕高度", "高度");
    s.sHigh = height_mode(whole(vb::Val(s.ScrHigh)));
  });
  step([&] {
    const double depth = whole(vb::Val(read("螢幕色彩", "色彩")));
    s.sColor = (depth == 4 || depth == 8 || depth == 16 || depth == 32) ? static_cast<int16_t>(depth) : 0;
  });
  step([&] {
    const double rate = whole(vb::Val(read("螢幕頻率", "頻率")));
    s.sFreq = (rate < 60 || rate > 240) ? 60 : static_cast<int16_t>(rate);
  });

  int_key("開機啟動", "啟動", s.AutoStartOff);
  step([&] { s.LoveListCategory = read("我的最愛", "數字大於"); });
  int_key("Mic感應值", "數值", s.MicThreshold);
  step([&] { s.WelcomeText = read("跑馬燈歡迎詞", "文字"); });
  int_key("跑馬燈速度", "速度", s.MarqueeSpeed);
  int_key("伴唱或原唱", "唱法", s.LeadVocalMode);
  int_key("擴大機", "啟動", s.AmplifierSwitch);
  step([&] {
    to_int(read("擴大機", "數值"), s.AmplifierLevel);
    if (s.AmplifierLevel > 30000) s.AmplifierLevel = 30000;
    if (s.AmplifierLevel < 1) s.AmplifierLevel = 10000;
  });
  step([&] { s.RandomLanguage = read("隨機播", "語言"); });
  int_key("隨機播", "啟動", s.RandomOff);
  step([&] {
    to_int(read("超低重音", "數值"), s.BassLevel);
    if (s.BassLevel > 8000) s.BassLevel = 8000;
    if (s.BassLevel < 1) s.BassLevel = 1000;
  });
  int_key("音量平衡器", "啟動", s.BalancerSwitch);
  step([&] {
    // Banded; a negative value, or no number at all, leaves level and step as they were.
    const auto value = vb::CInt(read("音量平衡器", "數值"));
    if (!value || *value < 0) return;
    const int band = std::min(*value / 5000, 6);  // 0-4999 and 5000-9999 share the lowest band
    static constexpr int16_t kLevel[] = {5, 5, 10, 15, 20, 25, 30};
    static constexpr int16_t kStep[] = {0, 0, 1, 2, 3, 4, 5};
    s.BalancerLevel = kLevel[band];
    s.BalancerStep = kStep[band];
  });
  int_key("鼓勵掌聲", "啟動", s.ApplauseOff);
  int_key("迴音強度", "數值", s.EchoLevel);
  step([&] {
    if (const auto value = vb::CLng(read("延遲播放", "數值"))) s.PlayDelaySeconds = *value;
  });
  step([&] {
    to_int(read("男女調", "數值"), s.GenderKeySteps);
    s.GenderKeySteps = clamp16(s.GenderKeySteps, 0, 5);
  });
  step([&] {
    to_int(read("歌曲速度", "數值"), s.startSpeed);
    s.startSpeed = clamp16(s.startSpeed, 0, 100);
  });
  step([&] {
    to_int(read("按鍵響聲", "啟動"), s.KeySoundSetting);
    s.KeySoundOn = s.KeySoundSetting == 0;
  });
  step([&] {
    to_int(read("高音強度", "數值"), s.TrebleLevel);
    if (s.TrebleLevel < 1) s.TrebleLevel = 10000;
  });
  step([&] { s.IdleVideoFolder = folder_or_default(read("媒體路徑", "AVI"), "AVI"); });
  step([&] { s.IdleMidiFolder = folder_or_default(read("媒體路徑", "MIDI"), "MIDI"); });
  step([&] { s.IdlePictureFolder = folder_or_default(read("媒體路徑", "PIC"), "PIC"); });
  int_key("錄音開關", "數值", s.RecordSwitch);
  int_key("螢幕亮度", "數值", s.BrightnessSetting);
  step([&] {
    to_int(read("消除人聲", "數值"), s.VocalCutLevel);
    s.VocalCutLevel = clamp16(s.VocalCutLevel, 100, 1000);
  });
  step([&] {
    if (const auto value = vb::CBool(read("切換聲調", "數值"))) s.KeySwitchEnabled = *value;
  });
  step([&] {
    s.AspectName = read("螢幕比例", "比例");
    if (starts_with(s.AspectName, "16:9")) s.ScreenRatioStep = 2;
    if (starts_with(s.AspectName, "4:3")) s.ScreenRatioStep = 3;
    if (starts_with(s.AspectName, "1:1")) s.ScreenRatioStep = 1;
  });
  step([&] {
    std::string digits = read("音量步進", "數值");
    std::erase_if(digits, [](char c) { return c == ' ' || c == '\t'; });
    to_int(digits, s.VolumeStep);
    s.VolumeStep = clamp16(s.VolumeStep, 0, 100);
  });
  step([&] { s.CloseShell = vb::Val(read("程式管理員", "數值")) == 0; });
  step([&] { s.GoodByeText = std::string(before_nul(read("歌曲播畢", "文字"))); });
  step([&] { s.ContinueSingingEnabled = vb::Val(read("接唱開關", "數值")) == 0; });
}

}  // namespace vocari::settings
