#include "effects/dsp/dynamics_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/properties.h"

namespace vocari::dsp {
namespace {

// One-pole smoothing coefficient reaching 63% of a step in `ms` milliseconds.
double smoothing(double ms, int rate) {
  const double samples = std::max(ms, 0.01) * 1e-3 * rate;
  return 1.0 - std::exp(-1.0 / samples);
}

float frame_peak(const float* f, int channels) {
  float p = 0;
  for (int c = 0; c < channels; ++c) p = std::max(p, std::fabs(f[c]));
  return p;
}

// Gains are recomputed every kControl frames and ramped in between.
constexpr int kControl = 16;

}  // namespace

void Compressor::reset() {
  envelope_ = 0;
  gain_now_ = 1;
}

void Compressor::process(Block& b) {
  const double up = smoothing(attack_.load(std::memory_order_relaxed), b.rate);
  const double down = smoothing(decay_.load(std::memory_order_relaxed), b.rate);
  const double threshold = threshold_.load(std::memory_order_relaxed);
  const double slope = 1.0 / std::max(1.0f, ratio_.load(std::memory_order_relaxed)) - 1.0;
  const double makeup = gain_.load(std::memory_order_relaxed);
  // The level is the peak, held over the decay time; the gain follows the level's demand at the attack
  // speed when it must fall and at the decay speed when it may rise again.
  for (int start = 0; start < b.frames; start += kControl) {
    const int n = std::min(kControl, b.frames - start);
    float* f = b.data + start * b.channels;
    for (int i = 0; i < n; ++i) {
      const double p = frame_peak(f + i * b.channels, b.channels);
      envelope_ = p > envelope_ ? p : envelope_ + down * (p - envelope_);
    }
    const double level_db = 20.0 * std::log10(std::max(envelope_, 1e-9));
    const double over = level_db - threshold;
    const double target = std::pow(10.0, ((over > 0 ? over * slope : 0.0) + makeup) / 20.0);
    for (int i = 0; i < n; ++i) {
      gain_now_ += static_cast<float>((target < gain_now_ ? up : down) * (target - gain_now_));
      for (int c = 0; c < b.channels; ++c) f[i * b.channels + c] *= gain_now_;
    }
  }
}

std::vector<std::pair<std::string, std::string>> Compressor::properties() const {
  return {prop("AttackTime", AttackTime()), prop("DecayTime", DecayTime()), prop("ThresholdDB", ThresholdDB()),
          prop("Ratio", Ratio()), prop("GainDB", GainDB())};
}

void DynamicAmplify::reset() {
  envelope_ = 0;
  gain_ = 1;
}

void DynamicAmplify::process(Block& b) {
  constexpr double kTarget = 0.5;   // -6 dBFS
  constexpr double kCeiling = 0.98;
  const double rise = smoothing(attack_.load(std::memory_order_relaxed), b.rate);
  const double fall = smoothing(release_.load(std::memory_order_relaxed), b.rate);
  const double hold = smoothing(200.0, b.rate);  // the detected level falls over ~200 ms
  const double max_gain = std::max(1000, max_.load(std::memory_order_relaxed)) / 1000.0;
  for (int start = 0; start < b.frames; start += kControl) {
    const int n = std::min(kControl, b.frames - start);
    float* f = b.data + start * b.channels;
    for (int i = 0; i < n; ++i) {
      const double p = frame_peak(f + i * b.channels, b.channels);
      envelope_ = p > envelope_ ? p : envelope_ + hold * (p - envelope_);
    }
    const double wanted = std::clamp(kTarget / std::max(envelope_, 1e-9), 1.0, max_gain);
    for (int i = 0; i < n; ++i) {
      float* frame = f + i * b.channels;
      gain_ += (wanted > gain_ ? rise : fall) * (wanted - gain_);
      const double peak = frame_peak(frame, b.channels);
      if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
      const float g = static_cast<float>(gain_);
      for (int c = 0; c < b.channels; ++c) frame[c] *= g;
    }
  }
}

std::vector<std::pair<std::string, std::string>> DynamicAmplify::properties() const {
  return {prop("AttackTime", AttackTime()), prop("ReleaseTime", ReleaseTime()),
          prop("MaxAmplification", MaxAmplification())};
}

void EchoDelay::on_prepare(int rate, int channels) {
  const std::size_t needed = static_cast<std::size_t>(kMaxRepeats) * kMaxDelay * rate / 10000 + 1;
  std::size_t frames = 1;
  while (frames < needed) frames <<= 1;
  ring_.assign(frames * channels, 0.0f);
  mask_ = frames - 1;
}

void EchoDelay::reset() {
  write_ = 0;  // taps older than what was written since are read as silence
  highpass_filter_.reset();
}

void EchoDelay::process(Block& b) {
  if (ring_.empty() || b.channels != channels_) return;
  if (applied_rate_ != b.rate) {
    applied_rate_ = b.rate;
    highpass_filter_.set(BiquadCoeffs::highpass(b.rate, 250.0, std::sqrt(0.5)));
  }
  const std::size_t delay = static_cast<std::size_t>(
      std::max<int64_t>(1, int64_t{std::clamp(delay_.load(std::memory_order_relaxed), 10, kMaxDelay)} * b.rate / 10000));
  const int repeats = std::clamp(repeats_.load(std::memory_order_relaxed), 0, kMaxRepeats);
  const float amp = static_cast<float>(std::clamp(amp_.load(std::memory_order_relaxed), 0, 10000)) / 10000.0f;
  const bool highpass = highpass_.load(std::memory_order_relaxed);
  std::array<float, kMaxRepeats + 1> level{};
  level[0] = 1;
  for (int k = 1; k <= repeats; ++k) level[k] = level[k - 1] * amp;
  const int ch = b.channels;
  for (int i = 0; i < b.frames; ++i) {
    float* f = b.data + i * ch;
    float* slot = ring_.data() + (write_ & mask_) * ch;
    for (int c = 0; c < ch; ++c) slot[c] = highpass ? static_cast<float>(highpass_filter_.tick(f[c], c)) : f[c];
    for (int k = 1; k <= repeats; ++k) {
      const std::size_t back = k * delay;
      if (back > write_) break;
      const float* tap = ring_.data() + ((write_ - back) & mask_) * ch;
      for (int c = 0; c < ch; ++c) f[c] += level[k] * tap[c];
    }
    ++write_;
  }
}

std::vector<std::pair<std::string, std::string>> EchoDelay::properties() const {
  return {prop("Delay", Delay()), prop("DelayAmp", DelayAmp()), prop("NumDelays", NumDelays()),
          prop("Highpass", Highpass())};
}

}  // namespace vocari::dsp
