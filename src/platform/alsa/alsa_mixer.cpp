/*
 * Opens ALSA's simple mixer once, picks one playback control and maps a 0–65535 volume onto that
 * control's own range. `close` releases the handle and forgets the control, so each failed open
 * leaves nothing half-held.
 */
#include "platform/alsa/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace vocari::alsa {

namespace {
// Swallows every ALSA library error message.
void quiet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void SilenceLibraryMessages() { snd_lib_error_set_handler(&quiet); }

AlsaMixer::~AlsaMixer() { close(); }

void AlsaMixer::close() {
  if (mixer_) snd_mixer_close(mixer_);
  mixer_ = nullptr;
  element_ = nullptr;
  control_.clear();
}

bool AlsaMixer::OpenMixerVolume() {
  if (element_) return true;
  // A machine without a card does not get better between songs; do not retry at every song.
  if (tried_) return false;
  tried_ = true;
  if (snd_mixer_open(&mixer_, 0) < 0) {
    mixer_ = nullptr;
    return false;
  }
  if (snd_mixer_attach(mixer_, device_.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
      snd_mixer_load(mixer_) < 0) {
    close();
    return false;
  }
  snd_mixer_elem_t* first = nullptr;
  // An active control named "Master" wins at once; otherwise the first active control with a
  // playback volume is kept.
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e)) continue;
    if (std::string(snd_mixer_selem_get_name(e)) == "Master") {
      first = e;
      break;
    }
    if (!first) first = e;
  }
  if (!first) {
    close();
    return false;
  }
  element_ = first;
  control_ = snd_mixer_selem_get_name(first);
  return true;
}

bool AlsaMixer::SetMixerVolume(long value) {
  if (!element_) return false;
  long lo = 0, hi = 0;
  // A range with hi <= lo cannot be scaled and counts as failure.
  if (snd_mixer_selem_get_playback_volume_range(element_, &lo, &hi) < 0 || hi <= lo) return false;
  // Out-of-range values are clamped; for example, with range 0–87, 32768 gives a share of about
  // 0.5 and v = lround(43.5) = 44.
  const double share = std::clamp(value, 0L, 65535L) / 65535.0;
  const long v = lo + std::lround(share * static_cast<double>(hi - lo));
  return snd_mixer_selem_set_playback_volume_all(element_, v) >= 0;
}

}  // namespace vocari::alsa
