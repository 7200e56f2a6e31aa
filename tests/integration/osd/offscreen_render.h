#pragma once
// Renders a frame with the real SDL renderer offscreen and reads its pixels back through a
// screenshot, the way a user's screen would show it.
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <vector>

#include "fakes/temp_folder.h"
#include "platform/sdl/sdl_screen.h"

namespace vocari::testing {

struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * w + x)]; }
  static int r(std::uint32_t p) { return static_cast<int>(p >> 16); }
  static int g(std::uint32_t p) { return static_cast<int>((p >> 8) & 255); }
  static int b(std::uint32_t p) { return static_cast<int>(p & 255); }
  // Bounding box of pixels that differ from `background`; {-1,...} when none.
  Rect ink(std::uint32_t background) const {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != background) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    return x1 < 0 ? Rect{-1, -1, 0, 0} : Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  int count(const std::function<bool(std::uint32_t)>& pred) const {
    int n = 0;
    for (std::uint32_t p : rgb) n += pred(p) ? 1 : 0;
    return n;
  }
};

inline Pixels render_offscreen(sdl::SdlScreen& screen, const DrawList& frame) {
  screen.present(frame);
  fakes::TempFolder dir;
  const auto png = dir / "frame.png";
  Pixels out;
  if (!screen.screenshot(png)) return out;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (!loaded) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  out.w = s->w;
  out.h = s->h;
  out.rgb.resize(static_cast<std::size_t>(s->w * s->h));
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) out.rgb[static_cast<std::size_t>(y * s->w + x)] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(s);
  return out;
}

// A frame of one colour (0xBBGGRR) holding the given captions.
inline DrawList frame_of(std::uint32_t background, std::vector<CaptionDraw> captions, int w = 320, int h = 200) {
  DrawList f;
  f.logical_width = w;
  f.logical_height = h;
  f.background = background;
  f.captions = std::move(captions);
  return f;
}

}  // namespace vocari::testing
