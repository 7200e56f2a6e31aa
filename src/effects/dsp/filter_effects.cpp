/*
 * Implements the equalising effects, each filtering interleaved blocks in place. TrueBass and
 * TrebleEnhancer turn clamped boosts into shelf coefficients and pass them to a ShelfBank. After
 * its first run, the ShelfBank cross-fades from the old filters to the new ones, using the
 * effect's scratch block when it fits. Notch, PassFilter and BandPass redesign their filters only
 * when a parameter or the block's sample rate differs from the last applied value. BandPass also
 * has a centre path: when an upstream phase inversion left a valid centre in the block, that mono
 * signal is filtered with channel 0's edges and added back to the first two channels.
 */
#include "effects/dsp/filter_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/dsp/properties.h"

namespace vocari::dsp {
namespace {

constexpr double kBassCorner = 120.0;

// Decibels to amplitude: TrueBass's maximum of 20000 gives 20 dB, so a gain of 10; 4000 gives 4
// dB, about 1.585.
double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

// Runs each channel's shelf, skipping channels whose boost is 0 (pass-through).
void run_shelves(std::array<Biquad, kMaxChannels>& shelf, const std::array<int32_t, kMaxChannels>& boost, Block& b) {
  // The paired run is used only when both channels are boosted. Otherwise each channel runs alone,
  // so a channel at boost 0 is neither touched nor advanced.
  if (b.channels == 2 && boost[0] != 0 && boost[1] != 0) {
    Biquad::run_pair(shelf[0], shelf[1], b.data, b.frames, 2);
    return;
  }
  for (int c = 0; c < b.channels; ++c) {
    if (boost[c] != 0) shelf[c].run_channel(b.data, b.frames, b.channels, c);
  }
}

}  // namespace

void ShelfBank::reset() {
  for (auto& s : now_) s.reset();
  fade_.jump(1.0f);
  primed_ = false;
}

void ShelfBank::set(int ch, int32_t level, const BiquadCoeffs& coeffs, int rate) {
  // A fade starts only after the first run and only when none is moving. Before the first run the
  // new filter applies at once. During a fade, later changes overwrite now_ while before_ keeps
  // the snapshot taken when the fade began.
  if (primed_ && !fade_.moving()) {
    before_ = now_;
    before_level_ = level_;
    fade_.jump(0.0f);
    fade_.set(1.0f, ramp_frames(rate));
  }
  if (level_[ch] == 0) now_[ch].reset();  // it passed unfiltered: its state is stale
  now_[ch].set(coeffs);
  level_[ch] = level;
}

void ShelfBank::run(Block& b, float* scratch) {
  primed_ = true;
  // With no fade moving, or no scratch block, only the current filters run.
  if (!fade_.moving() || !scratch) {
    run_shelves(now_, level_, b);
    return;
  }
  // The unfiltered input is copied to scratch, so the old and new filters both see the same
  // samples; crossfade then blends the two results according to fade_.
  Block old = b;
  old.data = scratch;
  std::copy(b.data, b.data + static_cast<std::ptrdiff_t>(b.frames) * b.channels, scratch);
  run_shelves(before_, before_level_, old);
  run_shelves(now_, level_, b);
  crossfade(b.data, scratch, b.frames, b.channels, fade_);
}

void TrueBass::reset() {
  shelf_.reset();
  applied_rate_ = 0;
}

void TrueBass::process(Block& b) {
  // reset sets applied_rate_ to 0, so the first block after a reset redesigns every channel's
  // shelf.
  const bool rate_changed = applied_rate_ != b.rate;
  applied_rate_ = b.rate;
  for (int c = 0; c < b.channels; ++c) {
    // Clamped to 0 .. 20000 thousandths of a dB. The comparison with shelf_.level(c) means a shelf
    // is redesigned only when its boost or the rate changes.
    const int32_t v = std::clamp(volume_[c].load(std::memory_order_relaxed), 0, 20000);
    if (rate_changed || v != shelf_.level(c))
      shelf_.set(c, v, BiquadCoeffs::low_shelf(b.rate, kBassCorner, db_to_gain(v / 1000.0)), b.rate);
  }
  shelf_.run(b, fits(b) ? scratch() : nullptr);
}

std::vector<std::pair<std::string, std::string>> TrueBass::properties() const {
  return {channel_prop("Volume", volume_)};
}

void TrebleEnhancer::reset() {
  shelf_.reset();
  applied_rate_ = 0;
}

void TrebleEnhancer::process(Block& b) {
  // The corner is clamped to 1 .. 20 kHz. A change of corner or of rate redesigns every channel,
  // not only the changed ones.
  const int32_t khz = std::clamp(frequency_.load(std::memory_order_relaxed), 1, 20);
  const bool separate = separate_.load(std::memory_order_relaxed);
  const bool redesign = applied_rate_ != b.rate || khz != applied_frequency_;
  applied_rate_ = b.rate;
  applied_frequency_ = khz;
  for (int c = 0; c < b.channels; ++c) {
    // Without Separate, every channel reads volume_[0]. The shelf gain is 1 + v / 10000, so the
    // maximum of 30000 gives 4 (about +12 dB).
    const int32_t v = std::clamp(volume_[separate ? c : 0].load(std::memory_order_relaxed), 0, 30000);
    if (redesign || v != shelf_.level(c))
      shelf_.set(c, v, BiquadCoeffs::high_shelf(b.rate, khz * 1000.0, 1.0 + v / 10000.0), b.rate);
  }
  shelf_.run(b, fits(b) ? scratch() : nullptr);
}

std::vector<std::pair<std::string, std::string>> TrebleEnhancer::properties() const {
  return {channel_prop("Volume", volume_), prop("Frequency", Frequency()), prop("Separate", Separate())};
}

void Notch::process(Block& b) {
  const float f = frequency_.load(std::memory_order_relaxed);
  const float q = std::clamp(q_.load(std::memory_order_relaxed), 0.1f, 100.0f);
  // The applied values start at -1 and 0, so the first block always designs the filter. The
  // frequency itself is not clamped; only Q is.
  if (f != applied_frequency_ || q != applied_q_ || b.rate != applied_rate_) {
    applied_frequency_ = f;
    applied_q_ = q;
    applied_rate_ = b.rate;
    filter_.set(BiquadCoeffs::notch(b.rate, f, q));
  }
  filter_.run(b.data, b.frames, b.channels);
}

std::vector<std::pair<std::string, std::string>> Notch::properties() const {
  return {prop("Frequency", Frequency()), prop("Q", Q())};
}

// The default cutoff depends on the type: 40 Hz for a high-pass, 16000 Hz otherwise.
PassFilter::PassFilter(EffectType type) : Effect(type), cutoff_(type == EffectType::HighPass ? 40.0f : 16000.0f) {}

void PassFilter::process(Block& b) {
  const float f = cutoff_.load(std::memory_order_relaxed);
  if (f != applied_ || b.rate != applied_rate_) {
    applied_ = f;
    applied_rate_ = b.rate;
    if (type() == EffectType::HighPass) {
      filter_.set_highpass(b.rate, f);
    } else {
      filter_.set_lowpass(b.rate, f);
    }
  }
  filter_.run(b.data, b.frames, b.channels);
}

std::vector<std::pair<std::string, std::string>> PassFilter::properties() const { return {prop("Cutoff", Cutoff())}; }

BandPass::BandPass() : Effect(EffectType::BandPass) {
  for (int c = 0; c < kMaxChannels; ++c) {
    low_[c].store(300.0f, std::memory_order_relaxed);
    high_[c].store(3400.0f, std::memory_order_relaxed);
  }
}

void BandPass::reset() {
  for (auto& e : edges_) {
    e.low.reset();
    e.high.reset();
  }
  // Redesign nothing: coefficients stay valid across a switch-off; only the state starts clean.
  centre_.low.reset();
  centre_.high.reset();
}

void BandPass::update(Edges& e, int ch, int rate) {
  const float lo = low_[ch].load(std::memory_order_relaxed);
  const float hi = high_[ch].load(std::memory_order_relaxed);
  // When neither cutoff nor the rate changed, the stored coefficients stay as they are.
  if (lo == e.applied_low && hi == e.applied_high && rate == e.applied_rate) return;
  e.applied_low = lo;
  e.applied_high = hi;
  e.applied_rate = rate;
  // A stage whose flag is false is skipped by run. For example, at 48000 Hz any CutoffHigh of
  // 23520 Hz or more drops the upper edge, and a CutoffLow of 0 or below drops the lower one.
  e.has_low = lo > 0.0f;
  e.has_high = hi > 0.0f && hi < 0.49f * static_cast<float>(rate);
  if (e.has_low) e.low.set_highpass(rate, lo);
  if (e.has_high) e.high.set_lowpass(rate, hi);
}

void BandPass::run(Edges& e, float* data, int frames, int channels, int ch) {
  // A single channel is contiguous (a mono stream or the centre buffer), so the whole buffer is
  // filtered at stride 1.
  if (channels == 1) {
    if (e.has_low) e.low.run(data, frames, 1);
    if (e.has_high) e.high.run(data, frames, 1);
    return;
  }
  if (e.has_low) e.low.run_channel(data, frames, channels, ch);
  if (e.has_high) e.high.run_channel(data, frames, channels, ch);
}

void BandPass::process(Block& b) {
  // In this path the channels themselves are not filtered, and edges_ is not advanced. Clearing
  // centre_valid keeps the same centre from being added again later.
  if (b.centre_valid) {
    update(centre_, 0, b.rate);
    run(centre_, b.centre, b.frames, 1, 0);  // mono: the fused pass
    const int pair = std::min(b.channels, 2);
    for (int i = 0; i < b.frames; ++i) {
      for (int c = 0; c < pair; ++c) b.data[i * b.channels + c] += b.centre[i];
    }
    b.centre_valid = false;
    return;
  }
  for (int c = 0; c < b.channels; ++c) update(edges_[c], c, b.rate);
  Edges& l = edges_[0];
  Edges& r = edges_[1];
  // The paired path needs the same stages enabled on both channels. Their cutoffs may still
  // differ, because each filter keeps its own coefficients.
  if (b.channels == 2 && l.has_low == r.has_low && l.has_high == r.has_high) {
    if (l.has_low) Butterworth<4>::run_pair(l.low, r.low, b.data, b.frames, 2);
    if (l.has_high) Butterworth<4>::run_pair(l.high, r.high, b.data, b.frames, 2);
    return;
  }
  for (int c = 0; c < b.channels; ++c) run(edges_[c], b.data, b.frames, b.channels, c);
}

std::vector<std::pair<std::string, std::string>> BandPass::properties() const {
  return {channel_prop("CutoffLow", low_), channel_prop("CutoffHigh", high_)};
}

}  // namespace vocari::dsp
