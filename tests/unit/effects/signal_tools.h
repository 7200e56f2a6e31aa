#pragma once
// Synthetic signals and measurements for the DSP tests.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/effect.h"
#include "effects/dsp/ramp.h"

namespace vocari::dsp::testing {

inline constexpr int kRate = 44100;
// A change of a gain or a switch is complete after this many frames.
inline const int kRamp = ramp_frames(kRate);

// Interleaved stereo buffer.
struct Stereo {
  std::vector<float> data;
  int frames() const { return static_cast<int>(data.size() / 2); }
  float& at(int frame, int ch) { return data[static_cast<std::size_t>(frame) * 2 + ch]; }
  float at(int frame, int ch) const { return data[static_cast<std::size_t>(frame) * 2 + ch]; }
};

// A tone of `freq` Hz with amplitude `left` on the left channel and `right` on the right.
inline Stereo tone(double freq, double seconds, float left, float right) {
  Stereo s;
  const int n = static_cast<int>(seconds * kRate);
  s.data.resize(static_cast<std::size_t>(n) * 2);
  for (int i = 0; i < n; ++i) {
    const float v = static_cast<float>(std::sin(2.0 * std::numbers::pi * freq * i / kRate));
    s.at(i, 0) = left * v;
    s.at(i, 1) = right * v;
  }
  return s;
}

// The samples of `s` from frame `from` on.
inline std::vector<float> from_frame(const Stereo& s, int from) {
  return {s.data.begin() + static_cast<std::ptrdiff_t>(from) * 2, s.data.end()};
}

inline double db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

// Root mean square of one channel over [from, to) seconds.
inline double rms(const Stereo& s, int ch, double from, double to) {
  const int a = static_cast<int>(from * kRate), b = std::min(s.frames(), static_cast<int>(to * kRate));
  double sum = 0;
  for (int i = a; i < b; ++i) sum += double{s.at(i, ch)} * s.at(i, ch);
  return std::sqrt(sum / std::max(1, b - a));
}

// Frequency of a steady tone from its rising zero crossings (interpolated) over [from, to) seconds.
inline double frequency(const Stereo& s, int ch, double from, double to) {
  const int a = static_cast<int>(from * kRate), b = std::min(s.frames(), static_cast<int>(to * kRate));
  double first = -1, last = -1;
  int crossings = 0;
  for (int i = a + 1; i < b; ++i) {
    const float p = s.at(i - 1, ch), q = s.at(i, ch);
    if (p < 0 && q >= 0) {
      const double t = (i - 1) + p / (p - q);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * kRate / (last - first);
}

// Chain indices as loaded by the player (the order of kChainOrder).
enum Index {
  kPitch,
  kTempo,
  kCompressor,
  k3D,
  kOrder,
  kBass,
  kDownMix,
  kNotch,
  kHighPass,
  kLowPass,
  kPhase,
  kDynAmp,
  kBandPass,
  kEcho,
  kTreble,
  kAmplify
};

// The sixteen effects in the order the player loads them.
inline constexpr int kChainOrder[16] = {15, 18, 4, 17, 3, 20, 5, 12, 10, 11, 13, 6, 2, 7, 19, 1};

// A filter at 44.1 kHz stereo with the player's chain loaded, every effect off.
struct LoadedChain {
  DspFilter filter;
  LoadedChain() {
    filter.set_format(kRate, 2);
    filter.DisableSaving(true);
    filter.RemoveAllFilters();
    for (int code : kChainOrder) filter.AddFilter(-1, code);
  }
  template <typename T>
  T& at(int index) {
    return *static_cast<T*>(filter.FilterInterface(index));
  }
  // Runs `s` through the chain in blocks of `block` frames, in place.
  void run(Stereo& s, int block = 512) {
    for (int i = 0; i < s.frames(); i += block) {
      filter.process(s.data.data() + static_cast<std::size_t>(i) * 2, std::min(block, s.frames() - i));
    }
  }
};

}  // namespace vocari::dsp::testing
