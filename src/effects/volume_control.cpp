#include "effects/volume_control.h"

#include "app/form1.h"
#include "effects/effects.h"

namespace vocari::effects {

VolumeControl::VolumeControl(Form1& form, Effects& effects) : f_(form), e_(effects) {}

void VolumeControl::write_mixer(int percent) {
  e_.MasterVolume = mixer_value(percent);
  // Song loading opens the mixer; before the first song the volume keys open it themselves, so they
  // work on the idle screen too. No mixer at all: the write fails quietly, the message still shows.
  if (!e_.SetMixerVolume(e_.MasterVolume) && e_.OpenMixerVolume()) e_.SetMixerVolume(e_.MasterVolume);
}

void VolumeControl::step(int direction) {
  MidiMasterVolume = static_cast<long>(V1.Value) * 42 - 3000;
  if (MidiMasterVolumeChanged) MidiMasterVolumeChanged(MidiMasterVolume);
  const int by = direction * f_.settings.VolumeStep;
  f_.sldVolume.set(f_.sldVolume.Value + by);
  V1.set(V1.Value + by);
  write_mixer(f_.sldVolume.Value);
  f_.ShowMessage("【音量】 " + signed_text(f_.sldVolume.Value));
  f_.Timer2keycode.set_Enabled(true);
}

void VolumeControl::VolumeUp() { step(+1); }
void VolumeControl::VolumeDown() { step(-1); }

void VolumeControl::VolumeMute() {
  const bool was = MuteToggle;
  MuteToggle = !was;
  if (was) {
    // Unmuting with nothing queued: the background music starts again with a new piece.
    if (!e_.SongQueued() && !f_.RandomPlaying && RestartIdleMusic) RestartIdleMusic();
    f_.ShowMessage("【音量】 " + signed_text(f_.sldVolume.Value));
    MixerPercent = f_.sldVolume.Value;
  } else {
    if (PauseMidi) PauseMidi();
    MixerPercent = 0;
    f_.ShowMessage("【靜音】 ");
  }
  write_mixer(MixerPercent);
  // The message stays five seconds.
  f_.Timer2keycode.set_Enabled(false);
  f_.Timer2keycode.set_Interval(5000);
  f_.Timer2keycode.set_Enabled(true);
}

void VolumeControl::ApplyVolume() {
  f_.sldVolume.set(f_.sldVolume.Value);
  write_mixer(f_.sldVolume.Value);
}

}  // namespace vocari::effects
