#include "effects/effects.h"

#include "app/form1.h"

namespace vocari::effects {

bool Effects::OpenMixerVolume() { return form_.platform.mixer.OpenMixerVolume(); }

bool Effects::SetMixerVolume(long value) { return form_.platform.mixer.SetMixerVolume(value); }

void Effects::ApplySongPreset() {}

void Effects::ResetTempo() { form_.sldTempo.set(1000); }

void Effects::ApplyVocalRemoval() {}

}  // namespace vocari::effects
