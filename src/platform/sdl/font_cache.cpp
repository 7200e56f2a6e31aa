#include "platform/sdl/font_cache.h"

#include <fontconfig/fontconfig.h>

#include <cmath>

namespace vocari::sdl {
namespace {

// Fontconfig's best match for a pattern, restricted to faces that cover Traditional Chinese.
bool fc_match(const std::string& pattern_text, std::string& file, int& index) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (!pat) return false;
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  bool ok = false;
  if (match) {
    FcChar8* f = nullptr;
    int idx = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      file = reinterpret_cast<const char*>(f);
      index = idx;
      ok = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return ok;
}

}  // namespace

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

void FontCache::register_file(const std::string& family, const std::filesystem::path& file, int index) {
  faces_[family] = {file.string(), index};
}

FontCache::Face FontCache::resolve(const std::string& family) {
  if (auto it = faces_.find(family); it != faces_.end()) return it->second;
  Face face;
  if (lookup_) {
    if (auto file = lookup_(family)) {
      face.file = file->string();
      faces_[family] = face;
      return face;
    }
  }
  // The Windows Kai face the captions are designed for.
  const std::string wanted = (family.empty() || family == "標楷體" || family == "DFKai-SB") ? "AR PL UKai TW" : family;
  if (!fc_match(wanted, face.file, face.index)) fc_match("sans-serif", face.file, face.index);
  faces_[family] = face;
  return face;
}

TTF_Font* FontCache::get(const std::string& family, double size_pt, bool bold) {
  // Points at 96 dpi, as the captions were designed on a 96 dpi screen.
  const int px = std::max(1, static_cast<int>(std::lround(size_pt * 96.0 / 72.0)));
  const auto key = std::make_tuple(family, px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const Face face = resolve(family);
  TTF_Font* font = face.file.empty() ? nullptr : TTF_OpenFontIndex(face.file.c_str(), px, face.index);
  if (!font && family != "標楷體") font = get("標楷體", size_pt, bold);
  if (font && bold) {
    // The Kai face has no bold cut; a synthetic bold keeps the strokes readable over video.
    TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  fonts_[key] = font;
  return font;
}

}  // namespace vocari::sdl
