#pragma once
// Writes a whole 44.1 kHz, 16-bit stereo WAV file from interleaved samples.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vocari::fakes {

inline bool write_wav(const std::filesystem::path& file, const std::vector<std::int16_t>& stereo) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
  };
  const auto u16 = [&out](std::uint16_t v) {
    out.put(static_cast<char>(v));
    out.put(static_cast<char>(v >> 8));
  };
  const auto data = static_cast<std::uint32_t>(stereo.size() * 2);
  out.write("RIFF", 4);
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);       // PCM
  u16(2);       // channels
  u32(44100);   // frames per second
  u32(176400);  // bytes per second
  u16(4);       // block alignment
  u16(16);      // bits per sample
  out.write("data", 4);
  u32(data);
  out.write(reinterpret_cast<const char*>(stereo.data()), static_cast<std::streamsize>(data));
  return static_cast<bool>(out);
}

}  // namespace vocari::fakes
