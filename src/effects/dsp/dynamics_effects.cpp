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

// Gains are recomputed every kControl frames and ramped in between.
constexpr int kControl = 16;

// Smoothing coefficient per control step of kControl frames.
double control_smoothing(double ms, int rate) { return 1.0 - std::pow(1.0 - smoothing(ms, rate), kControl); }

float block_peak(const float* f, int samples) {
  float p = 0;
  for (int i = 0; i < samples; ++i) p = std::max(p, std::fabs(f[i]));
  return p;
}

// Multiplies `frames` frames by a gain going linearly from `from` to `to`.
void apply_ramp(float* f, int frames, int channels, float from, float to) {
  const float step = (to - from) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    const float g = from + step * static_cast<float>(i + 1);
    for (int c = 0; c < channels; ++c) f[i * channels + c] *= g;
  }
}

}  // namespace

void Compressor::reset() {
  envelope_ = 0;
  gain_now_ = 1;
}

void Compressor::process(Block& b) {
  const double up = control_smoothing(attack_.load(std::memory_order_relaxed), b.rate);
  const double down = control_smoothing(decay_.load(std::memory_order_relaxed), b.rate);
  const double threshold = threshold_.load(std::memory_order_relaxed);
  const double slope = 1.0 / std::max(1.0f, ratio_.load(std::memory_order_relaxed)) - 1.0;
  const double makeup = gain_.load(std::memory_order_relaxed);
  // Per step of kControl frames: the level is the peak, held over the decay time; the gain follows the
  // level's demand at the attack speed when it must fall and at the decay speed when it may rise, and
  // is ramped across the step.
  for (int start = 0; start < b.frames; start += kControl) {
    const int n = std::min(kControl, b.frames - start);
    float* f = b.data + start * b.channels;
    const double p = block_peak(f, n * b.channels);
    envelope_ = std::max(p, envelope_ + down * (p - envelope_));
    const double over = 20.0 * std::log10(std::max(envelope_, 1e-9)) - threshold;
    const double target = std::pow(10.0, ((over > 0 ? over * slope : 0.0) + makeup) / 20.0);
    const float next = static_cast<float>(gain_now_ + (target < gain_now_ ? up : down) * (target - gain_now_));
    apply_ramp(f, n, b.channels, gain_now_, next);
    gain_now_ = next;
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
  constexpr double kTarget = 0.5;  // -6 dBFS
  constexpr double kCeiling = 0.98;
  const double rise = control_smoothing(attack_.load(std::memory_order_relaxed), b.rate);
  const double fall = control_smoothing(release_.load(std::memory_order_relaxed), b.rate);
  const double hold = control_smoothing(200.0, b.rate);  // the detected level falls over ~200 ms
  const double max_gain = std::max(1000, max_.load(std::memory_order_relaxed)) / 1000.0;
  for (int start = 0; start < b.frames; start += kControl) {
    const int n = std::min(kControl, b.frames - start);
    float* f = b.data + start * b.channels;
    const double p = block_peak(f, n * b.channels);
    envelope_ = std::max(p, envelope_ + hold * (p - envelope_));
    const double wanted = std::clamp(kTarget / std::max(envelope_, 1e-9), 1.0, max_gain);
    double next = gain_ + (wanted > gain_ ? rise : fall) * (wanted - gain_);
    double from = gain_;
    if (p * std::max(from, next) > kCeiling) from = next = std::min(next, kCeiling / p);  // never clip
    apply_ramp(f, n, b.channels, static_cast<float>(from), static_cast<float>(next));
    gain_ = next;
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
  intake_.jump(0.0f);
  intake_.set(1.0f, ramp_frames(rate_));
  highpass_filter_.reset();
}

void EchoDelay::process(Block& b) {
  if (ring_.empty() || b.channels != channels_) return;
  if (applied_rate_ != b.rate) {
    applied_rate_ = b.rate;
    highpass_filter_.set(BiquadCoeffs::highpass(b.rate, 250.0, std::sqrt(0.5)));
  }
  const std::size_t delay = static_cast<std::size_t>(std::max<int64_t>(
      1, int64_t{std::clamp(delay_.load(std::memory_order_relaxed), 10, kMaxDelay)} * b.rate / 10000));
  const int repeats = std::clamp(repeats_.load(std::memory_order_relaxed), 0, kMaxRepeats);
  const float amp = static_cast<float>(std::clamp(amp_.load(std::memory_order_relaxed), 0, 10000)) / 10000.0f;
  const bool highpass = highpass_.load(std::memory_order_relaxed);
  std::array<float, kMaxRepeats + 1> level{};
  level[0] = 1;
  for (int k = 1; k <= repeats; ++k) level[k] = level[k - 1] * amp;
  const int ch = b.channels;
  const std::size_t frames = static_cast<std::size_t>(b.frames);
  // The block goes into the history first (high-passed there when asked), then each repeat adds the
  // history `k * delay` frames back; a block never exceeds one delay's worth of new history per tap.
  for (std::size_t done = 0; done < frames;) {
    const std::size_t at = (write_ + done) & mask_;
    const std::size_t n = std::min(frames - done, mask_ + 1 - at);
    float* slot = ring_.data() + at * ch;
    std::copy(b.data + done * ch, b.data + (done + n) * ch, slot);
    for (std::size_t j = 0; j < n && intake_.moving(); ++j) {
      const float g = intake_.next();
      for (int c = 0; c < ch; ++c) slot[j * ch + c] *= g;
    }
    if (highpass) highpass_filter_.run(slot, static_cast<int>(n), ch);
    done += n;
  }
  for (int k = 1; k <= repeats; ++k) {
    const std::size_t back = k * delay;
    // Frames of this block whose tap lies in history written since the echo was switched on.
    const std::size_t first = back > write_ ? back - write_ : 0;
    for (std::size_t i = first; i < frames; ++i) {
      const float* tap = ring_.data() + ((write_ + i - back) & mask_) * ch;
      float* f = b.data + i * ch;
      for (int c = 0; c < ch; ++c) f[c] += level[k] * tap[c];
    }
  }
  write_ += frames;
}

std::vector<std::pair<std::string, std::string>> EchoDelay::properties() const {
  return {prop("Delay", Delay()), prop("DelayAmp", DelayAmp()), prop("NumDelays", NumDelays()),
          prop("Highpass", Highpass())};
}

}  // namespace vocari::dsp
