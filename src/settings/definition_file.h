#pragma once
// The definition file FONT.INI in the install folder: one key at a time through the exchange
// slots, and the start-up loader that turns every key into a setting. User-interface thread.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "settings/settings.h"

namespace vocari::settings {

class DefinitionFile {
 public:
  static constexpr std::string_view kFileName = "FONT.INI";

  DefinitionFile(std::filesystem::path install_folder, Dialogs& dialogs, FontInstaller& fonts);

  // The exchange slots: section and key in, value in or out.
  std::string KeySection, KeyKey, KeyValue;

  // KeySection / KeyKey into KeyValue (blanks trimmed, text before a NUL). A key missing from
  // the file (or no file at all) reads as empty text. A key present with an empty value shows
  // the two definition-file error boxes and leaves KeyValue as it was.
  void ReadSetting();

  // KeyValue under KeySection / KeyKey; the error box when the file cannot be written. Nothing
  // is written when the file already holds that value.
  void WriteSetting();

  // Reads every key in its fixed order and applies its rule. A value that does not convert
  // leaves the setting as it was (the key's limits still apply to it); nothing throws.
  void LoadSettings(Settings& s);

  std::filesystem::path path() const;

 private:
  std::string install_font(const std::string& file_name);
  std::filesystem::path folder_or_default(std::string_view value, std::string_view default_name) const;

  std::filesystem::path install_folder_;
  Dialogs& dialogs_;
  FontInstaller& fonts_;
};

}  // namespace vocari::settings
