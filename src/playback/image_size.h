#pragma once
// The pixel size of a JPEG or PNG file, read from its header (the core decodes no pictures;
// the renderer does). Bounded: reads at most the first 1 MiB. Any thread.
#include <filesystem>
#include <optional>
#include <string_view>

namespace vocari::playback {

struct ImageSize {
  int width = 0, height = 0;
};

// nullopt when the bytes are neither a JPEG with a frame header nor a PNG.
std::optional<ImageSize> ImageSizeOf(std::string_view bytes);
std::optional<ImageSize> ReadImageSize(const std::filesystem::path& file);

}  // namespace vocari::playback
