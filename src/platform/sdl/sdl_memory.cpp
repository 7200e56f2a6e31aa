#include "platform/sdl/sdl_memory.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace vocari::sdl {
namespace {

std::atomic<std::size_t> ceiling{kMaxSdlAllocation};

std::size_t max_bytes() { return ceiling.load(std::memory_order_relaxed); }

// SDL's own defaults are the C library's functions, so memory SDL took before the switch is
// freed correctly by these.
void* limited_malloc(std::size_t size) { return size > max_bytes() ? nullptr : std::malloc(size); }

void* limited_calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > max_bytes() / size) return nullptr;
  return std::calloc(count, size);
}

void* limited_realloc(void* memory, std::size_t size) {
  return size > max_bytes() ? nullptr : std::realloc(memory, size);
}

void limited_free(void* memory) { std::free(memory); }

}  // namespace

void limit_sdl_allocations(std::size_t max) {
  static const bool limited = [max] {
    ceiling.store(max, std::memory_order_relaxed);
    if (SDL_SetMemoryFunctions(limited_malloc, limited_calloc, limited_realloc, limited_free) == 0) return true;
    std::fprintf(stderr, "vocari: cannot limit the picture decoder's memory: %s\n", SDL_GetError());
    return false;
  }();
  (void)limited;
}

}  // namespace vocari::sdl
