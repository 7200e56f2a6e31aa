// The font installer with real font files from the system, cross-checked with SDL_ttf.
#include "platform/sdl/font_installer.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace vocari::sdl {
namespace {

// A few font files of the system: known paths first, then whatever fontconfig suggests.
std::vector<std::filesystem::path> system_fonts() {
  // The two fixed paths are used only where they exist. fc-match's file is added after them, so
  // the list can be empty or name the same file twice.
  std::vector<std::filesystem::path> found;
  for (const char* path :
       {"/usr/share/fonts/truetype/arphic/ukai.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    if (std::filesystem::is_regular_file(path)) found.emplace_back(path);
  }
  // With -f '%{file}', fc-match prints only the path, with no newline; at most 4095 bytes are
  // read, which keeps the buffer's terminating zero.
  if (FILE* pipe = ::popen("fc-match -f '%{file}' sans 2>/dev/null", "r")) {
    char buffer[4096] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::filesystem::path path(std::string(buffer, n));
    // n > 0 drops the case where fc-match printed nothing.
    if (n > 0 && std::filesystem::is_regular_file(path)) found.push_back(path);
  }
  return found;
}

// Each family that is returned must map back to its own file, and SDL_ttf must report the same
// family when it opens that file. TTF_Init has to succeed before any font is opened.
TEST(SdlFontInstaller, ReturnsTheFamilyAndRemembersTheFile) {
  const auto fonts = system_fonts();
  if (fonts.empty()) GTEST_SKIP() << "no font file found on this system";
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  SdlFontInstaller installer;
  for (const auto& file : fonts) {
    SCOPED_TRACE(file.string());
    const std::string family = installer.InstallFontFile(file);
    ASSERT_FALSE(family.empty());
    EXPECT_EQ(installer.file_for_family(family), file);

    // The renderer opens the remembered file with SDL_ttf and finds the same family.
    TTF_Font* font = TTF_OpenFont(installer.file_for_family(family)->c_str(), 24);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    EXPECT_EQ(std::string(TTF_FontFaceFamilyName(font)), family);
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

TEST(SdlFontInstaller, NonFontsGiveEmptyText) {
  // mkdtemp replaces the XXXXXX in place, so the folder name is unique for each run.
  std::string folder_pattern = (std::filesystem::temp_directory_path() / "vocari-fonts-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder_pattern.data()), nullptr);
  const std::filesystem::path folder(folder_pattern);
  std::ofstream(folder / "readme.ttf") << "not a font";
  std::ofstream(folder / "empty.ttf");

  SdlFontInstaller installer;
  // A text file, an empty file, a missing file and a folder each give an empty family. An empty or
  // unknown family is never found.
  EXPECT_EQ(installer.InstallFontFile(folder / "readme.ttf"), "");
  EXPECT_EQ(installer.InstallFontFile(folder / "empty.ttf"), "");
  EXPECT_EQ(installer.InstallFontFile(folder / "missing.ttf"), "");
  EXPECT_EQ(installer.InstallFontFile(folder), "");
  EXPECT_EQ(installer.file_for_family(""), std::nullopt);
  EXPECT_EQ(installer.file_for_family("No Such Family"), std::nullopt);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vocari::sdl
