#pragma once
// Reading a 16-bit PCM WAV file and measuring it: level and the amplitude of one tone, per
// channel, over a stretch of seconds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/wav_file.h"

namespace vocari::testing_media {

struct Wav {
  int rate = 0, channels = 0, bits = 0;
  std::uint32_t riff_size = 0, data_size = 0;  // as the header says
  std::vector<std::int16_t> samples;           // interleaved
  double seconds() const { return channels && rate ? static_cast<double>(samples.size()) / channels / rate : 0.0; }
};

inline Wav read_wav(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Wav w;
  if (bytes.size() < 12) return w;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  w.riff_size = u32(4);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const std::uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      w.channels = static_cast<unsigned char>(bytes[at + 10]);
      w.rate = static_cast<int>(u32(at + 12));
      w.bits = static_cast<unsigned char>(bytes[at + 22]);
    } else if (id == "data") {
      w.data_size = size;
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), bytes.data() + at + 8, n * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return w;
}

// Amplitude (full scale 32768) of the `hz` sine in `channel` over [from, to) seconds.
inline double tone_amplitude(const Wav& w, double hz, double from_s, double to_s, int channel = 0) {
  double re = 0, im = 0;
  std::size_t n = 0;
  const auto ch = static_cast<std::size_t>(w.channels);
  for (auto i = static_cast<std::size_t>(from_s * w.rate); i < static_cast<std::size_t>(to_s * w.rate); ++i) {
    const std::size_t at = i * ch + static_cast<std::size_t>(channel);
    if (at >= w.samples.size()) break;
    const double phase = 2 * M_PI * hz * static_cast<double>(i) / w.rate;
    re += w.samples[at] * std::cos(phase);
    im -= w.samples[at] * std::sin(phase);
    ++n;
  }
  return n ? 2 * std::hypot(re, im) / static_cast<double>(n) : 0.0;
}

// A stereo WAV file: `silence_s` of silence, then `tone_s` of a `hz` sine at `amplitude` (0 ... 1).
inline bool write_tone_wav(const std::filesystem::path& file, double silence_s, double tone_s, double hz,
                           double amplitude) {
  const auto frames = static_cast<std::uint32_t>((silence_s + tone_s) * 44100);
  const auto quiet = static_cast<std::uint32_t>(silence_s * 44100);
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
  for (std::uint32_t i = quiet; i < frames; ++i)
    s[2 * i] = s[2 * i + 1] =
        static_cast<std::int16_t>(amplitude * 32767 * std::sin(2 * M_PI * hz * (i - quiet) / 44100));
  return fakes::write_wav(file, s);
}

}  // namespace vocari::testing_media
