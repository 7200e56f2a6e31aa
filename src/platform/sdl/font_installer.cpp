#include "platform/sdl/font_installer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <system_error>

#include "util/text_encoding.h"

namespace vocari::sdl {
namespace {

// Family name of face 0, or empty text when FreeType cannot open the file as a font.
std::string family_name(const std::filesystem::path& file) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return {};
  std::string name;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    if (face->family_name != nullptr) name = face->family_name;
    // A name FreeType could only give in a legacy code page: the file's own name will do.
    if (!text::valid_utf8(name)) name = file.stem().string();
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return name;
}

}  // namespace

std::string SdlFontInstaller::InstallFontFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  std::string family = family_name(file);
  if (family.empty()) return {};
  const auto absolute = std::filesystem::absolute(file, ec);
  files_.insert_or_assign(family, ec ? file : absolute);
  return family;
}

std::optional<std::filesystem::path> SdlFontInstaller::file_for_family(std::string_view family) const {
  const auto found = files_.find(family);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

}  // namespace vocari::sdl
