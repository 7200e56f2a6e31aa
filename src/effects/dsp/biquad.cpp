/*
 * Computes second-order filter coefficients from a sample rate, a corner frequency and a Q or
 * gain, and chains them into Butterworth filters. Every design goes through warp, which turns the
 * frequency into the cosine and alpha terms, and through normalise, which divides by a0.
 * Butterworth splits an order-2N response into N sections with their own Q.
 */
#include "effects/dsp/biquad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vocari::dsp {
namespace {

struct Warp {
  double cosw, alpha;
};

Warp warp(double rate, double freq, double q) {
  // Keep the corner inside (0, Nyquist) so a careless value cannot make the section unstable.
  const double f = std::clamp(freq, 1.0, rate * 0.499);
  // At a rate of 48000 the corner is held between 1 Hz and 23952 Hz.
  const double w = 2.0 * std::numbers::pi * f / rate;
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

BiquadCoeffs normalise(double b0, double b1, double b2, double a0, double a1, double a2) {
  // Dividing by a0 makes the leading feedback coefficient 1, so only five coefficients are kept.
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

BiquadCoeffs shelf(double rate, double freq, double gain, bool high) {
  // The gain is a linear amplitude and a is its square root; the floor keeps the square roots
  // finite for a zero or negative gain.
  const double a = std::sqrt(std::max(gain, 1e-6));
  // The shelves use a fixed Q of sqrt(0.5).
  const Warp p = warp(rate, freq, std::sqrt(0.5));
  const double sq = 2.0 * std::sqrt(a) * p.alpha;
  const double s = high ? -1.0 : 1.0;  // the high shelf mirrors the cosine terms
  const double c = p.cosw;
  return normalise(a * ((a + 1) - s * (a - 1) * c + sq), s * 2 * a * ((a - 1) - s * (a + 1) * c),
                   a * ((a + 1) - s * (a - 1) * c - sq), (a + 1) + s * (a - 1) * c + sq,
                   -s * 2 * ((a - 1) + s * (a + 1) * c), (a + 1) + s * (a - 1) * c - sq);
}

}  // namespace

BiquadCoeffs BiquadCoeffs::lowpass(double rate, double freq, double q) {
  const Warp p = warp(rate, freq, q);
  const double b = (1 - p.cosw) / 2;
  return normalise(b, 2 * b, b, 1 + p.alpha, -2 * p.cosw, 1 - p.alpha);
}

BiquadCoeffs BiquadCoeffs::highpass(double rate, double freq, double q) {
  const Warp p = warp(rate, freq, q);
  const double b = (1 + p.cosw) / 2;
  return normalise(b, -2 * b, b, 1 + p.alpha, -2 * p.cosw, 1 - p.alpha);
}

BiquadCoeffs BiquadCoeffs::notch(double rate, double freq, double q) {
  const Warp p = warp(rate, freq, q);
  return normalise(1, -2 * p.cosw, 1, 1 + p.alpha, -2 * p.cosw, 1 - p.alpha);
}

BiquadCoeffs BiquadCoeffs::low_shelf(double rate, double freq, double gain) { return shelf(rate, freq, gain, false); }

BiquadCoeffs BiquadCoeffs::high_shelf(double rate, double freq, double gain) { return shelf(rate, freq, gain, true); }

template <int N>
void Butterworth<N>::design(double rate, double freq, bool high) {
  // Pole pairs of a 2N-order Butterworth: Q_k = 1 / (2 cos((2k + 1) pi / (4N))).
  for (int k = 0; k < N; ++k) {
    // N = 2 gives Q ≈ 0.541 and 1.307; N = 1 gives the single Q ≈ 0.707.
    const double q = 1.0 / (2.0 * std::cos((2.0 * k + 1.0) * std::numbers::pi / (4.0 * N)));
    sections_[k].set(high ? BiquadCoeffs::highpass(rate, freq, q) : BiquadCoeffs::lowpass(rate, freq, q));
  }
}

// Only these three section counts are built, so other N values fail to link.
template class Butterworth<1>;
template class Butterworth<2>;
template class Butterworth<4>;

}  // namespace vocari::dsp
