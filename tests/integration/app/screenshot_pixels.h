/*
 * Loads a PNG with SDL_image into an ARGB8888 surface that this object owns, frees on destruction
 * and never copies; ok() must be true before w, h or at are called.
 */
#pragma once
// A PNG screenshot read back for pixel checks.
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <filesystem>

namespace vocari {

struct Pixel {
  int r, g, b;
};

class ScreenshotPixels {
 public:
  explicit ScreenshotPixels(const std::filesystem::path& png) {
    if (SDL_Surface* loaded = IMG_Load(png.c_str())) {
      s_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~ScreenshotPixels() {
    if (s_) SDL_FreeSurface(s_);
  }
  ScreenshotPixels(const ScreenshotPixels&) = delete;
  ScreenshotPixels& operator=(const ScreenshotPixels&) = delete;

  bool ok() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  Pixel at(int x, int y) const {
    // Pitch is in bytes, so pitch/4 is the row length in 32-bit pixels; in ARGB8888, red is bits
    // 16 to 23, green 8 to 15 and blue 0 to 7.
    const std::uint32_t v = static_cast<const std::uint32_t*>(s_->pixels)[y * (s_->pitch / 4) + x];
    return {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)};
  }

 private:
  SDL_Surface* s_ = nullptr;
};

}  // namespace vocari
