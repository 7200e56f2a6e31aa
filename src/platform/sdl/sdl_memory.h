#pragma once
// A ceiling on any single allocation SDL and SDL_image make. A picture file's header says how
// large the decoded picture is, and the decoder allocates that much before it reads a pixel: a
// damaged or hostile file of a few bytes in the slideshow folder could otherwise make the
// jukebox take gigabytes. Above the ceiling the allocation fails, and so does the load.
#include <cstddef>

namespace vocari::sdl {

// 256 MiB: a picture of up to about 60 megapixels still loads.
inline constexpr std::size_t kMaxSdlAllocation = std::size_t{256} << 20;

// Routes SDL's allocations through the ceiling. Call before SDL is started; the first call
// sets the ceiling, later calls do nothing. The first call must come before other threads use
// SDL.
void limit_sdl_allocations(std::size_t max_bytes = kMaxSdlAllocation);

}  // namespace vocari::sdl
