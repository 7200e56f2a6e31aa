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
  const BiquadCoeffs& coeffs() const { return c_; }
  void get_state(int ch, double& z1, double& z2) const { z1 = state_[ch].z1, z2 = state_[ch].z2; }
  void set_state(int ch, double z1, double z2) { state_[ch] = {z1, z2}; }
  void reset() { state_ = {}; }
  double tick(double x, int ch) {
    State& s = state_[ch];
    const double y = c_.b0 * x + s.z1;
    s.z1 = c_.b1 * x - c_.a1 * y + s.z2;
    s.z2 = c_.b2 * x - c_.a2 * y;
    return y;
  }
  // Filters every channel of an interleaved buffer in place. The channels' recursions are
  // independent, so running them in one loop lets the processor overlap them.
  void run(float* data, int frames, int channels) {
    if (channels == 2) {
      run_pair(*this, *this, data, frames, 2);
    } else {
      for (int c = 0; c < channels; ++c) run_channel(data, frames, channels, c);
    }
  }
  // Channel 0 through `left`, channel 1 through `right` (each with its own coefficients).
  static void run_pair(Biquad& left, Biquad& right, float* data, int frames, int channels) {
    State l = left.state_[0], r = right.state_[1];
    const BiquadCoeffs a = left.c_, b = right.c_;
    for (int i = 0; i < frames; ++i) {
      float* f = data + i * channels;
      const double x0 = f[0], x1 = f[1];
      const double y0 = a.b0 * x0 + l.z1, y1 = b.b0 * x1 + r.z1;
      l.z1 = a.b1 * x0 - a.a1 * y0 + l.z2;
      r.z1 = b.b1 * x1 - b.a1 * y1 + r.z2;
      l.z2 = a.b2 * x0 - a.a2 * y0;
      r.z2 = b.b2 * x1 - b.a2 * y1;
      f[0] = static_cast<float>(y0);
      f[1] = static_cast<float>(y1);
    }
    left.state_[0] = l;
    right.state_[1] = r;
  }
  // Filters channel `ch` of an interleaved buffer in place.
  void run_channel(float* data, int frames, int channels, int ch) {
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
  // Every channel of an interleaved buffer in place.
  void run(float* data, int frames, int channels) {
    if (channels == 2) {
      run_fused<2>(data, frames);
    } else if (channels == 1) {
      run_fused<1>(data, frames);
    } else {
      for (int c = 0; c < channels; ++c) run_channel(data, frames, channels, c);
    }
  }
  void run_channel(float* data, int frames, int channels, int ch) {
    for (auto& s : sections_) s.run_channel(data, frames, channels, ch);
  }
  // Channel 0 through `left`, channel 1 through `right`.
  static void run_pair(Butterworth& left, Butterworth& right, float* data, int frames, int channels) {
    for (int k = 0; k < N; ++k) Biquad::run_pair(left.sections_[k], right.sections_[k], data, frames, channels);
  }

 private:
  void design(double rate, double freq, bool high);
  // All sections in one pass over `C` interleaved channels: section k of one frame overlaps section
  // k - 1 of the next in the CPU, which a section-by-section pass would serialise.
  template <int C>
  void run_fused(float* data, int frames) {
    std::array<BiquadCoeffs, N> c;
    std::array<std::array<double, C>, N> z1, z2;
    for (int k = 0; k < N; ++k) {
      c[k] = sections_[k].coeffs();
      for (int ch = 0; ch < C; ++ch) sections_[k].get_state(ch, z1[k][ch], z2[k][ch]);
    }
    for (int i = 0; i < frames; ++i) {
      std::array<double, C> x;
      for (int ch = 0; ch < C; ++ch) x[ch] = data[C * i + ch];
      for (int k = 0; k < N; ++k) {
        const BiquadCoeffs& q = c[k];
        for (int ch = 0; ch < C; ++ch) {
          const double y = q.b0 * x[ch] + z1[k][ch];
          z1[k][ch] = q.b1 * x[ch] - q.a1 * y + z2[k][ch];
          z2[k][ch] = q.b2 * x[ch] - q.a2 * y;
          x[ch] = y;
        }
      }
      for (int ch = 0; ch < C; ++ch) data[C * i + ch] = static_cast<float>(x[ch]);
    }
    for (int k = 0; k < N; ++k) {
      for (int ch = 0; ch < C; ++ch) sections_[k].set_state(ch, z1[k][ch], z2[k][ch]);
    }
  }
  std::array<Biquad, N> sections_;
};

}  // namespace vocari::dsp
