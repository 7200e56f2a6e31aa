// libFuzzer: a slideshow picture as the idle screen loads it: sized by the renderer's decoder,
// then drawn stretched into the picture area of a frame, on the offscreen SDL screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "platform/sdl/sdl_memory.h"
#include "platform/sdl/sdl_screen.h"

namespace {
vocari::sdl::SdlScreen* screen = nullptr;  // lives as long as the process: SDL starts once
}  // namespace

// Before the first input, so what SDL keeps for the whole run is not taken for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A lower ceiling than the program's: pictures that large take seconds under ASan, and
  // whether the ceiling holds shows as well at 32 MiB.
  vocari::sdl::limit_sdl_allocations(std::size_t{32} << 20);
  screen = new vocari::sdl::SdlScreen(true);
  if (!screen->open(640, 480)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vocari;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // SDL_image reads a file holding "<svg" near its start as SVG, and its SVG reader leaks a
  // few bytes of its own on damaged files: left out, so leaks in the rest are still reported.
  if (bytes.substr(0, 4096).find("<svg") != std::string_view::npos) return 0;
  // Two names in turn: the screen keeps the texture of the last path it drew.
  static unsigned turn = 0;
  const auto file = fuzz::put_file("picture" + std::to_string(turn++ % 2) + ".jpg", bytes);
  const auto picture = screen->picture_size(file);
  if (!picture) return 0;
  FUZZ_CHECK(picture->width > 0 && picture->height > 0);
  DrawList frame;
  frame.logical_width = 640;
  frame.logical_height = 480;
  frame.picture = file.string();
  frame.picture_area = {0, 0, 640, 480};
  screen->present(frame);
  return 0;
}
