/*
 * Reads a picture's width and height from its first bytes without decoding it. A PNG gives them in
 * its IHDR chunk, and a JPEG in the first start-of-frame segment, found by stepping over segment
 * lengths. ReadImageSize loads at most kMaxHeaderBytes of the file and passes them to ImageSizeOf.
 */
#include "playback/image_size.h"

#include <fstream>
#include <string>

namespace vocari::playback {
namespace {

constexpr std::size_t kMaxHeaderBytes = 1 << 20;

unsigned byte_at(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned be16(std::string_view b, std::size_t i) { return byte_at(b, i) << 8 | byte_at(b, i + 1); }
unsigned long be32(std::string_view b, std::size_t i) {
  return static_cast<unsigned long>(be16(b, i)) << 16 | be16(b, i + 2);
}

// A zero side or a side above 65535 counts as no size, so callers only ever get ints in 1..65535.
std::optional<ImageSize> checked(unsigned long w, unsigned long h) {
  if (w == 0 || h == 0 || w > 65535 || h > 65535) return std::nullopt;
  return ImageSize{static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace

std::optional<ImageSize> ImageSizeOf(std::string_view b) {
  // After the eight-byte signature, the first chunk's type sits at offset 12, and its big-endian
  // 32-bit width and height sit at offsets 16 and 20.
  if (b.size() >= 24 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) && b.substr(12, 4) == "IHDR")
    return checked(be32(b, 16), be32(b, 20));
  if (b.size() < 4 || byte_at(b, 0) != 0xFF || byte_at(b, 1) != 0xD8) return std::nullopt;
  // JPEG: walk the marker segments to the first start-of-frame.
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (byte_at(b, i) != 0xFF) return std::nullopt;
    const unsigned marker = byte_at(b, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    // These markers stand alone with no length field, so only their two marker bytes are skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      i += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame
    // The length counts its own two bytes but not the marker's, hence i += 2 + length below; a
    // length under 2 cannot be valid.
    const unsigned length = be16(b, i + 2);
    if (length < 2) return std::nullopt;
    // Frame headers hold the height at i+5 and the width at i+7, each big-endian 16-bit, so nine
    // bytes from i must be present.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (i + 9 > b.size()) return std::nullopt;
      return checked(be16(b, i + 7), be16(b, i + 5));
    }
    i += 2 + length;
  }
  return std::nullopt;
}

std::optional<ImageSize> ReadImageSize(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(kMaxHeaderBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short file keeps only the bytes actually read, so ImageSizeOf never looks at padding past
  // the file's end.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return ImageSizeOf(bytes);
}

}  // namespace vocari::playback
