#pragma once
// The sixteen effects of the open song's DSP filter, loaded in a fixed order, with one handle per
// effect for the effect operations. All handles are null while no song is open or the song's
// graph has no DSP filter (then every effect write is a no-op). User-interface thread.
#include <array>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/effect.h"

namespace vocari::effects {

class EffectChain {
 public:
  // Chain positions.
  enum Index {
    kPitchScale,
    kTempo,
    kCompressor,
    kSound3D,
    kChannelOrder,
    kTrueBass,
    kDownMix,
    kNotch,
    kHighPass,
    kLowPass,
    kPhaseInvert,
    kDynamicAmplify,
    kBandPass,
    kEchoDelay,
    kTrebleEnhancer,
    kAmplify,
    kCount
  };
  // The filter type code added at each position.
  static constexpr std::array<int, kCount> kTypeCodes = {15, 18, 4, 17, 3, 20, 5, 12, 10, 11, 13, 6, 2, 7, 19, 1};

  // DisableSaving, RemoveAllFilters, then the sixteen effects appended in order with the filter's
  // defaults; keeps a handle to each. A null filter only clears the handles.
  void Load(dsp::DspFilter* filter);
  // Drops every handle (the song was closed).
  void Clear();

  dsp::DspFilter* filter() const { return filter_; }
  bool loaded() const { return filter_ != nullptr; }
  dsp::Effect* at(Index i) const { return handles_[i]; }
  // The effect at `i` as its concrete type, or null.
  template <typename T>
  T* get(Index i) const {
    return dynamic_cast<T*>(handles_[i]);
  }

 private:
  dsp::DspFilter* filter_ = nullptr;
  std::array<dsp::Effect*, kCount> handles_{};
};

}  // namespace vocari::effects
