#pragma once
// Font files named by the definition file are made usable by the renderer without
// touching the system's font folders.
#include <filesystem>
#include <string>

namespace vocari {

class FontInstaller {
 public:
  virtual ~FontInstaller() = default;
  // Registers the font file for this process and returns its family name, or empty
  // text when the file is missing or not a font. User-interface thread.
  virtual std::string InstallFontFile(const std::filesystem::path& file) = 0;
};

}  // namespace vocari
