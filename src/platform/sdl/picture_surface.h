#pragma once
// Pictures from files (slideshow, song pictures, pictures inside captions), loaded so that
// SDL can scale them safely.
#include <SDL2/SDL.h>

#include <string>

namespace vocari::sdl {

// SDL's scaling blitters step through the source in 16.16 fixed point held in 32-bit ints: a
// source side of 32768 pixels or more overflows the step and the blit reads outside the
// picture. Longer sides are shrunk below this before SDL scales them.
inline constexpr int kMaxScaledSide = 16384;

// The picture in `path`, each side at most kMaxScaledSide (a longer picture is shrunk,
// keeping its shape); nullptr when it cannot be read. The caller frees it.
SDL_Surface* load_picture(const std::string& path);

// `picture` shrunk by the same whole factor on both sides until each side is at most
// `max_side`, as a new ARGB8888 surface; nullptr when no memory. The caller frees both.
SDL_Surface* shrink_picture(SDL_Surface* picture, int max_side);

}  // namespace vocari::sdl
