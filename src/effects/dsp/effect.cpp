#include "effects/dsp/effect.h"

#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"

namespace vocari::dsp {

void Effect::prepare(int rate, int channels) {
  if (prepared_for(rate, channels)) return;
  rate_ = rate;
  channels_ = channels;
  on_prepare(rate, channels);
  reset();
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
    case EffectType::LowPass: return std::make_unique<PassFilter>(type);
    case EffectType::Notch: return std::make_unique<Notch>();
    case EffectType::PhaseInvert: return std::make_unique<PhaseInvert>();
    case EffectType::PitchScale: return std::make_unique<PitchScale>();
    case EffectType::Sound3D: return std::make_unique<Sound3D>();
    case EffectType::Tempo: return std::make_unique<TempoChange>();
    case EffectType::TrebleEnhancer: return std::make_unique<TrebleEnhancer>();
    case EffectType::TrueBass: return std::make_unique<TrueBass>();
  }
  return nullptr;
}

}  // namespace vocari::dsp
