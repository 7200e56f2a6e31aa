#pragma once
// Second-order IIR sections (RBJ audio-EQ cookbook) in transposed direct form II, double precision so
// that low corner frequencies (40 Hz at 48 kHz) stay stable. Coefficients are computed on the thread
// that processes, when a parameter changed; nothing here allocates.
#include <array>

namespace vocari::dsp {

inline constexpr int kMaxChannels = 8;

struct BiquadCoeffs {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

  static BiquadCoeffs lowpass(double rate, double freq, double q);
  static BiquadCoeffs highpass(double rate, double freq, double q);
  static BiquadCoeffs notch(double rate, double freq, double q);
  // Shelves with a linear amplitude `gain` in the shelf band (slope 1).
  static BiquadCoeffs low_shelf(double rate, double freq, double gain);
  static BiquadCoeffs high_shelf(double rate, double freq, double gain);
};

// One section with independent state per channel.
class Biquad {
 public:
  void set(const BiquadCoeffs& c) { c_ = c; }
  void reset() { state_ = {}; }
  double tick(double x, int ch) {
    State& s = state_[ch];
    const double y = c_.b0 * x + s.z1;
    s.z1 = c_.b1 * x - c_.a1 * y + s.z2;
    s.z2 = c_.b2 * x - c_.a2 * y;
    return y;
  }
  // Filters channel `ch` of an interleaved buffer in place.
  void run(float* data, int frames, int channels, int ch) {
    State s = state_[ch];
    const BiquadCoeffs c = c_;
    for (int i = 0; i < frames; ++i) {
      float& v = data[i * channels + ch];
      const double x = v;
      const double y = c.b0 * x + s.z1;
      s.z1 = c.b1 * x - c.a1 * y + s.z2;
      s.z2 = c.b2 * x - c.a2 * y;
      v = static_cast<float>(y);
    }
    state_[ch] = s;
  }

 private:
  struct State {
    double z1 = 0, z2 = 0;
  };
  BiquadCoeffs c_;
  std::array<State, kMaxChannels> state_{};
};

// Cascade of `N` sections forming an even-order Butterworth low- or high-pass.
template <int N>
class Butterworth {
 public:
  void set_lowpass(double rate, double freq) { design(rate, freq, false); }
  void set_highpass(double rate, double freq) { design(rate, freq, true); }
  void reset() {
    for (auto& s : sections_) s.reset();
  }
  void run(float* data, int frames, int channels, int ch) {
    for (auto& s : sections_) s.run(data, frames, channels, ch);
  }

 private:
  void design(double rate, double freq, bool high);
  std::array<Biquad, N> sections_;
};

}  // namespace vocari::dsp
