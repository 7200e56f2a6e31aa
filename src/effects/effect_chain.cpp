/*
 * Loads the filter's sixteen effects in kTypeCodes order and keeps one handle for each chain
 * position.
 */
#include "effects/effect_chain.h"

namespace vocari::effects {

void EffectChain::Load(dsp::DspFilter* filter) {
  // Clearing first means a null filter leaves every handle null.
  Clear();
  if (!filter) return;
  filter->DisableSaving(true);
  filter->RemoveAllFilters();
  for (int code : kTypeCodes) filter->AddFilter(-1, code);
  filter_ = filter;
  // Every older filter was removed above, so interface i is the effect added at position i.
  for (int i = 0; i < kCount; ++i) handles_[i] = filter->FilterInterface(i);
}

void EffectChain::Clear() {
  filter_ = nullptr;
  handles_.fill(nullptr);
}

}  // namespace vocari::effects
