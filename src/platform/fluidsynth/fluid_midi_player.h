#pragma once
// MidiPlayer over FluidSynth with a General MIDI soundfont. With a sound device the synthesiser
// renders on FluidSynth's own audio thread; headless there is no device: the owner pulls the
// samples with render() or render_stereo(), from a thread of its own (an audio pipeline clocked
// like a sound card) or from a test. The music advances only as samples are pulled.
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <fluidsynth.h>

#include "platform/midi_player.h"

namespace vocari::fluid {

struct FluidMidiPlayerOptions {
  std::filesystem::path soundfont;  // empty: the performance opens silent
  bool headless = false;            // no sound device
  double sample_rate = 44100;
};

class FluidMidiPlayer final : public MidiPlayer {
 public:
  explicit FluidMidiPlayer(FluidMidiPlayerOptions options);
  ~FluidMidiPlayer() override;
  FluidMidiPlayer(const FluidMidiPlayer&) = delete;
  FluidMidiPlayer& operator=(const FluidMidiPlayer&) = delete;

  bool OpenPerformance() override;
  void ClosePerformance() override;
  bool performance_open() const override { return synth_ != nullptr; }
  bool LoadSegment(const std::filesystem::path& file) override;
  std::filesystem::path segment() const override { return segment_path_; }
  bool PlayFromStart() override;
  void Stop() override;
  bool is_playing() const override;
  void SetMasterVolume(int hundredths_db) override;
  int master_volume() const override { return volume_; }
  std::string problem() const override { return problem_; }

  // Headless only (no sound device): renders `frames` stereo frames into left and right and
  // advances the music by that much. Returns false (buffers untouched) when nothing can render.
  // Any thread; never waits: while the user-interface thread opens, closes or restarts the
  // music it returns false at once.
  bool render(float* left, float* right, int frames);
  // The same into interleaved stereo, filling silence when nothing renders. Any thread.
  void render_stereo(float* stereo, int frames) noexcept;
  bool has_device() const { return driver_ != nullptr; }

 private:
  void apply_gain();
  void drop_player();

  FluidMidiPlayerOptions options_;
  // Held by the user-interface thread while it changes the synthesiser or the player; the
  // rendering thread only tries it.
  mutable std::mutex render_mutex_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  bool soundfont_loaded_ = false;
  std::vector<char> segment_;
  std::filesystem::path segment_path_;
  int volume_ = 0;
  std::string problem_;
};

}  // namespace vocari::fluid
