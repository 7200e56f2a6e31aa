#pragma once
// Opens fonts by family name through fontconfig (and files registered from the definition
// file), caching one TTF_Font per family, size and weight.
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace vocari::sdl {

class FontCache {
 public:
  FontCache() = default;
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // A font for `family` at `size_pt` points (96 dpi). "標楷體" (the Windows Kai face) maps to
  // AR PL UKai TW; unknown families fall back to a CJK face. Never null once a font exists.
  TTF_Font* get(const std::string& family, double size_pt, bool bold);

  // Files registered for a family name (fonts installed from the definition file).
  void register_file(const std::string& family, const std::filesystem::path& file, int index = 0);
  // Asked first for a family's file (the fonts installed from the definition file).
  void set_lookup(std::function<std::optional<std::filesystem::path>(const std::string&)> lookup) {
    lookup_ = std::move(lookup);
  }

 private:
  struct Face {
    std::string file;
    int index = 0;
  };
  Face resolve(const std::string& family);

  std::function<std::optional<std::filesystem::path>(const std::string&)> lookup_;
  std::map<std::string, Face> faces_;
  std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts_;
};

}  // namespace vocari::sdl
