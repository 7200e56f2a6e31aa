/*
 * Loads picture files with SDL_image and, when a side exceeds kMaxScaledSide, reduces the picture
 * by point sampling into a new ARGB8888 surface before SDL's scaling blitters see it. load_picture
 * frees the decoded surface once it has shrunk it; shrink_picture leaves its input to the caller.
 */
#include "platform/sdl/picture_surface.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstdint>

namespace vocari::sdl {

SDL_Surface* shrink_picture(SDL_Surface* picture, int max_side) {
  const int longest = std::max(picture->w, picture->h);
  // The factor is longest / max_side rounded up: a 40000-pixel side with max_side 16384 gives
  // 56383 / 16384 = 3, so the side becomes 13333.
  const int factor = (longest + max_side - 1) / max_side;
  // Converting without scaling is safe at any size; only then are pixels read directly.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  // max(1) keeps a thin strip from collapsing to zero, e.g. 1 x 40000 becomes 1 x 13333.
  const int w = std::max(1, argb->w / factor), h = std::max(1, argb->h / factor);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) {
    SDL_LockSurface(argb);
    const auto* src = static_cast<const std::uint8_t*>(argb->pixels);
    auto* dst = static_cast<std::uint8_t*>(out->pixels);
    for (int y = 0; y < h; ++y) {
      // The centre of each block of factor x factor source pixels.
      const int sy = std::min(argb->h - 1, y * factor + factor / 2);
      const auto* row = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::ptrdiff_t>(sy) * argb->pitch);
      auto* out_row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * out->pitch);
      for (int x = 0; x < w; ++x) out_row[x] = row[std::min(argb->w - 1, x * factor + factor / 2)];
    }
    SDL_UnlockSurface(argb);
    // The shrunk copy takes the converted surface's blend mode so it composites like the picture
    // would have.
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(argb, &mode);
    SDL_SetSurfaceBlendMode(out, mode);
  }
  SDL_FreeSurface(argb);
  return out;
}

SDL_Surface* load_picture(const std::string& path) {
  SDL_Surface* picture = IMG_Load(path.c_str());
  // A picture within the limit is returned exactly as decoded, in its own pixel format.
  if (!picture || (picture->w <= kMaxScaledSide && picture->h <= kMaxScaledSide)) return picture;
  SDL_Surface* shrunk = shrink_picture(picture, kMaxScaledSide);
  SDL_FreeSurface(picture);
  return shrunk;
}

}  // namespace vocari::sdl
