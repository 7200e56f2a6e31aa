#pragma once
// The speaker master volume through ALSA's simple mixer: the "Master" playback control of the
// default device (on a PulseAudio or PipeWire desktop that is the sink volume), else the first
// control with a playback volume. User-interface thread.
#include <string>

#include "platform/mixer.h"

struct _snd_mixer;
struct _snd_mixer_elem;

namespace vocari::alsa {

class AlsaMixer final : public Mixer {
 public:
  explicit AlsaMixer(std::string device = "default") : device_(std::move(device)) {}
  ~AlsaMixer() override;
  AlsaMixer(const AlsaMixer&) = delete;
  AlsaMixer& operator=(const AlsaMixer&) = delete;

  // Opened once and kept; later calls only report whether a control is there.
  bool OpenMixerVolume() override;
  bool SetMixerVolume(long value) override;

  // The control in use ("" when none).
  const std::string& control_name() const { return control_; }

 private:
  void close();
  std::string device_;
  std::string control_;
  _snd_mixer* mixer_ = nullptr;
  _snd_mixer_elem* element_ = nullptr;
  bool tried_ = false;
};

// ALSA prints its own failures (no card, unknown device) to the terminal from every user in the
// process, sound sinks included; the program reports what matters itself. Call once at start.
void SilenceLibraryMessages();

}  // namespace vocari::alsa
