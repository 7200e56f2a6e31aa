#pragma once
// Knows the families of a few font files by path; every other file is "not a font".
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/fonts.h"

namespace vocari::fakes {

class FakeFontInstaller final : public FontInstaller {
 public:
  std::string InstallFontFile(const std::filesystem::path& file) override {
    installed.push_back(file);
    const auto found = families.find(file);
    return found == families.end() ? std::string() : found->second;
  }

  std::map<std::filesystem::path, std::string> families;  // set by the test
  std::vector<std::filesystem::path> installed;           // every call, in order
};

}  // namespace vocari::fakes
