/*
 * Holds the part shared by every effect. `prepare` sizes per-format buffers and resets state.
 * `run` wraps the subclass's `process` in an enable/disable cross-fade steered by `wet_`. Two
 * switches map each type to a name and to a new default object.
 */
#include "effects/dsp/effect.h"

#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"

namespace vocari::dsp {

void Effect::prepare(int rate, int channels) {
  // An unchanged format returns early, keeping state and buffers and not counting as a prepare.
  if (prepared_for(rate, channels)) return;
  rate_ = rate;
  channels_ = channels;
  // For stereo this is 1024 × 2 = 2048 floats, one full block.
  dry_.assign(static_cast<std::size_t>(kMaxBlockFrames) * channels, 0.0f);
  scratch_.assign(dry_.size(), 0.0f);
  // `reset` follows `on_prepare`, so it works on state already sized for the new format.
  on_prepare(rate, channels);
  reset();
  prepares_.fetch_add(1, std::memory_order_relaxed);
}

void Effect::run(Block& b) {
  const bool on = enabled_.load(std::memory_order_relaxed);
  // Published every block, so `DspFilter` counts the latency of what actually ran.
  seen_enabled_.store(on, std::memory_order_relaxed);
  const float target = on ? 1.0f : 0.0f;
  // Settled: no copy and no fade, and when off the block passes untouched.
  if (!wet_.moving() && wet_.value() == target) {
    if (on) process(b);
    return;
  }
  // Turning on from fully off clears stale state; a reversal mid-fade keeps it.
  if (on && wet_.value() == 0.0f) reset();
  wet_.set(target, ramp_frames(b.rate));
  // A block that the dry buffer cannot hold (wrong channel count or too many frames) switches at
  // once.
  if (!fits(b)) {  // not prepared for this block: no fade possible
    wet_.jump(target);
    if (on) process(b);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(b.frames) * b.channels;
  std::copy(b.data, b.data + n, dry_.begin());
  const bool had_centre = b.centre_valid;
  // Saves the ramp as it stands at the block's start, so the centre is weighted from the same
  // starting point.
  Smoothed centre_weight = wet_;
  process(b);
  crossfade(b.data, dry_.data(), b.frames, b.channels, wet_);
  // A centre this effect handed on fades with it.
  if (!had_centre && b.centre_valid) {
    for (int i = 0; i < b.frames; ++i) b.centre[i] *= centre_weight.next();
  }
}

const char* effect_name(EffectType type) {
  switch (type) {
    case EffectType::Amplify: return "Amplify";
    case EffectType::BandPass: return "BandPass";
    case EffectType::ChannelOrder: return "ChannelOrder";
    case EffectType::Compressor: return "Compressor";
    case EffectType::DownMix: return "DownMix";
    case EffectType::DynamicAmplify: return "DynamicAmplify";
    case EffectType::EchoDelay: return "EchoDelay";
    case EffectType::HighPass: return "HighPass";
    case EffectType::LowPass: return "LowPass";
    case EffectType::Notch: return "Notch";
    case EffectType::PhaseInvert: return "PhaseInvert";
    case EffectType::PitchScale: return "PitchScale";
    case EffectType::Sound3D: return "Sound3D";
    case EffectType::Tempo: return "Tempo";
    case EffectType::TrebleEnhancer: return "TrebleEnhancer";
    case EffectType::TrueBass: return "TrueBass";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

std::unique_ptr<Effect> make_effect(EffectType type) {
  switch (type) {
    case EffectType::Amplify: return std::make_unique<Amplify>();
    case EffectType::BandPass: return std::make_unique<BandPass>();
    case EffectType::ChannelOrder: return std::make_unique<ChannelOrder>();
    case EffectType::Compressor: return std::make_unique<Compressor>();
    case EffectType::DownMix: return std::make_unique<DownMix>();
    case EffectType::DynamicAmplify: return std::make_unique<DynamicAmplify>();
    case EffectType::EchoDelay: return std::make_unique<EchoDelay>();
    case EffectType::HighPass:
    // High- and low-pass share one class told apart by `type`.
    case EffectType::LowPass: return std::make_unique<PassFilter>(type);
    case EffectType::Notch: return std::make_unique<Notch>();
    case EffectType::PhaseInvert: return std::make_unique<PhaseInvert>();
    case EffectType::PitchScale: return std::make_unique<PitchScale>();
    case EffectType::Sound3D: return std::make_unique<Sound3D>();
    case EffectType::Tempo: return std::make_unique<TempoChange>();
    case EffectType::TrebleEnhancer: return std::make_unique<TrebleEnhancer>();
    case EffectType::TrueBass: return std::make_unique<TrueBass>();
  }
  // An unknown code yields nullptr, which `AddFilter` reports as false.
  return nullptr;
}

}  // namespace vocari::dsp
