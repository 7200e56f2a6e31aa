/*
 * Turns a brightness level 0..50 into a 16-bit gamma ramp and back, and keeps the ramp on the
 * display or, failing that, as an 8-bit tone table for the renderer. Initialize must run first: it
 * saves the starting ramp, and the destructor and RestoreGamma put that ramp back. Every change
 * passes through put, which tries the display and falls back to the renderer for good once the
 * display refuses.
 */
#include "display/brightness.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdlib>

namespace vocari::display {
namespace {

constexpr int kMaxLevel = 50;
constexpr int kStep = 5;
// The brightest level that still gives a ramp (50 would be exponent 0).
constexpr int kCappedTop = 47;

GammaRamp identity() {
  GammaRamp r;
  // i * 257 stretches 0..255 onto 0..65535 exactly, so 255 becomes 65535.
  for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<std::uint16_t>(i * 257);
  return r;
}

}  // namespace

double GammaExponent(int level) {
  level = std::clamp(level, 0, kMaxLevel);
  if (level == kMaxLevel) level = kCappedTop;
  // Level 0 gives 50 / 10.01 ≈ 4.995, level 25 about 2.498, and level 50, taken as 47, about
  // 0.300.
  return (kMaxLevel - level) / 10.01;
}

GammaRamp GammaRampFor(double exponent) {
  GammaRamp r;
  // The caller's rounding mode is saved and put back after the loop.
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);  // halves to even
  for (int i = 0; i < 256; ++i) {
    const double v = std::pow((i + 1) / 256.01, exponent) * 65535 + 0.5;
    const auto whole = static_cast<std::int64_t>(std::nearbyint(v));
    r.red[i] = r.green[i] = r.blue[i] = static_cast<std::uint16_t>(whole & 0xFFFF);
  }
  std::fesetround(mode);
  return r;
}

int GammaFromRamp(const GammaRamp& ramp) {
  double sum = 0;
  int n = 0;
  for (int i = 1; i < 256; ++i) {
    if (ramp.red[i] == 0) continue;
    // Inverts GammaRampFor per entry: log(value) / log(input) recovers the exponent, and entry 0
    // and zero entries are skipped because their logarithms are unusable.
    sum += std::log(ramp.red[i] / 65536.01) / std::log(i / 256.01);
    ++n;
  }
  const double mean = n ? sum / n : 0;
  return static_cast<int>(std::floor(kMaxLevel - 10.01 * mean));
}

std::vector<std::uint8_t> ToneTable(const GammaRamp& ramp) {
  std::vector<std::uint8_t> t(768);
  const std::array<const std::array<std::uint16_t, 256>*, 3> channels{&ramp.red, &ramp.green, &ramp.blue};
  int largest_change = 0;
  for (std::size_t c = 0; c < 3; ++c) {
    for (std::size_t i = 0; i < 256; ++i) {
      // Adding 128 before dividing by 257 rounds each 16-bit entry to 8 bits, so an entry of i *
      // 257 comes back as i.
      t[c * 256 + i] = static_cast<std::uint8_t>(((*channels[c])[i] + 128) / 257);
      largest_change = std::max(largest_change, std::abs(t[c * 256 + i] - static_cast<int>(i)));
    }
  }
  // A ramp within one step of the identity (the neutral level) is not worth a pass per frame.
  if (largest_change <= 1) return {};
  return t;
}

Brightness::~Brightness() { RestoreGamma(); }

void Brightness::Initialize(int setting) {
  GammaRamp found;
  display_applies_ = screen_.get_gamma_ramp(found);
  // Without a readable display ramp, the identity stands in as the one to restore, and the
  // renderer applies every level.
  saved_ = display_applies_ ? found : identity();
  ramp_ = saved_;
  initialised_ = true;
  slider_.Min = 0;
  slider_.Max = kMaxLevel;
  BrightnessStep = static_cast<std::int16_t>(std::clamp(setting, 0, kMaxLevel));
  slider_.set(setting);
  ApplyGamma(GammaExponent(slider_.Value));
  // Set last: the keys and Restore_Gamma do nothing until the first ramp is in place.
  GammaAvailable = true;
}

void Brightness::ApplySlider() { ApplyGamma(GammaExponent(slider_.Value)); }

void Brightness::ApplyGamma(double exponent) { put(GammaRampFor(exponent)); }

void Brightness::put(const GammaRamp& ramp) {
  ramp_ = ramp;
  // A display that refuses a ramp leaves the renderer to apply it from now on.
  if (display_applies_ && !screen_.set_gamma_ramp(ramp)) display_applies_ = false;
  tone_ = display_applies_ ? std::vector<std::uint8_t>{} : ToneTable(ramp);
}

void Brightness::GammaAdd() {
  if (!GammaAvailable) return;
  BrightnessStep = static_cast<std::int16_t>(std::min(BrightnessStep + kStep, kMaxLevel));
  slider_.set(BrightnessStep);
  ApplySlider();
}

void Brightness::GammaSub() {
  if (!GammaAvailable) return;
  BrightnessStep = static_cast<std::int16_t>(std::max(BrightnessStep - kStep, 0));
  slider_.set(BrightnessStep);
  ApplySlider();
}

void Brightness::Restore_Gamma() {
  if (!GammaAvailable) return;
  RestoreGamma();
}

void Brightness::RestoreGamma() {
  // Guards the destructor of an object that was never initialised, so an all-zero saved_ is never
  // applied.
  if (!initialised_) return;
  slider_.set(GammaFromRamp(saved_));
  put(saved_);
}

}  // namespace vocari::display
