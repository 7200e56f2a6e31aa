#pragma once
// Font files named by the definition file, made usable by the renderer: the family name is
// read with FreeType (face 0 of a collection), and the file is remembered for that family.
// Nothing is installed system-wide. User-interface thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fonts.h"

namespace vocari::sdl {

class SdlFontInstaller final : public FontInstaller {
 public:
  SdlFontInstaller() = default;

  std::string InstallFontFile(const std::filesystem::path& file) override;

  // The file installed for a family name (as InstallFontFile returned it), for the renderer.
  std::optional<std::filesystem::path> file_for_family(std::string_view family) const;

 private:
  std::map<std::string, std::filesystem::path, std::less<>> files_;
};

}  // namespace vocari::sdl
