/*
 * Plays one MIDI file at a time through FluidSynth. `OpenPerformance` builds the settings,
 * synthesiser, soundfont and, unless headless, an audio driver. `LoadSegment` keeps a file's
 * bytes, and `PlayFromStart` makes a fresh player over them. Without a driver, the caller pulls
 * audio through `render` or `render_stereo`. Those calls only try `render_mutex_`, which open,
 * close, play and stop hold, and they give up rather than wait.
 */
#include "platform/fluidsynth/fluid_midi_player.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace vocari::fluid {
namespace {

// FluidSynth's own default gain; the master volume scales it.
constexpr double kBaseGain = 0.2;
// 16 MiB (16777216 bytes); a longer file is rejected while it is being read.
constexpr std::size_t kMaxMidiBytes = 16u << 20;

// Discards every FluidSynth log message.
void quiet_log(int, const char*, void*) {}

}  // namespace

FluidMidiPlayer::FluidMidiPlayer(FluidMidiPlayerOptions options) : options_(std::move(options)) {
  // FluidSynth prints warnings to the terminal by default; the program keeps its own log.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, quiet_log, nullptr);
}

FluidMidiPlayer::~FluidMidiPlayer() { ClosePerformance(); }

bool FluidMidiPlayer::OpenPerformance() {
  const std::lock_guard lock(render_mutex_);
  if (synth_) return true;
  problem_.clear();
  settings_ = new_fluid_settings();
  if (!settings_) {
    problem_ = "cannot create the synthesiser settings";
    return false;
  }
  fluid_settings_setnum(settings_, "synth.sample-rate", options_.sample_rate);
  fluid_settings_setint(settings_, "synth.midi-channels", 16);
  // The music's clock is the rendered audio, not the wall clock: it keeps time with the device
  // and, without one, advances only as samples are pulled.
  fluid_settings_setstr(settings_, "player.timing-source", "sample");
  synth_ = new_fluid_synth(settings_);
  if (!synth_) {
    delete_fluid_settings(settings_);
    settings_ = nullptr;
    problem_ = "cannot create the synthesiser";
    return false;
  }
  std::error_code ec;
  // The `error_code` overload keeps `is_regular_file` from throwing; the path must also be
  // non-empty and load successfully.
  soundfont_loaded_ = !options_.soundfont.empty() && std::filesystem::is_regular_file(options_.soundfont, ec) &&
                      fluid_synth_sfload(synth_, options_.soundfont.c_str(), 1) != FLUID_FAILED;
  // A missing soundfont does not fail the open: the synthesiser still exists, and `problem_`
  // records why it is silent.
  if (!soundfont_loaded_) problem_ = "no General MIDI soundfont: the background music is silent";
  apply_gain();
  if (!options_.headless) {
    // FluidSynth's own default first, then the usual desktop and bare-metal outputs.
    driver_ = new_fluid_audio_driver(settings_, synth_);
    for (const char* name : {"pipewire", "pulseaudio", "alsa"}) {
      if (driver_) break;
      if (fluid_settings_setstr(settings_, "audio.driver", name) == FLUID_OK)
        driver_ = new_fluid_audio_driver(settings_, synth_);
    }
    // An earlier soundfont message is kept over the device one; the open still returns true.
    if (!driver_ && problem_.empty()) problem_ = "no sound device: the background music is silent";
  }
  return true;
}

void FluidMidiPlayer::ClosePerformance() {
  const std::lock_guard lock(render_mutex_);
  // The device's thread renders the synthesiser: it goes first.
  if (driver_) delete_fluid_audio_driver(driver_);
  driver_ = nullptr;
  // The player drives the synthesiser, so it is deleted before the synthesiser.
  drop_player();
  if (synth_) delete_fluid_synth(synth_);
  synth_ = nullptr;
  if (settings_) delete_fluid_settings(settings_);
  settings_ = nullptr;
  soundfont_loaded_ = false;
}

void FluidMidiPlayer::drop_player() {
  if (!player_) return;
  fluid_player_stop(player_);
  delete_fluid_player(player_);
  player_ = nullptr;
}

bool FluidMidiPlayer::LoadSegment(const std::filesystem::path& file) {
  // Cleared first, so any failed load leaves no segment to play.
  segment_.clear();
  segment_path_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes;
  bytes.reserve(4096);
  char buf[4096];
  // Each pass appends what was read, including the final partial buffer reported by gcount.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buf, buf + in.gcount());
    if (bytes.size() > kMaxMidiBytes) return false;
  }
  // A standard MIDI file opens with "MThd", a 4-byte length and a 6-byte header, which makes 14
  // bytes at minimum.
  if (bytes.size() < 14 || std::string_view(bytes.data(), 4) != "MThd") return false;
  segment_ = std::move(bytes);
  segment_path_ = file;
  return true;
}

bool FluidMidiPlayer::PlayFromStart() {
  const std::lock_guard lock(render_mutex_);
  if (!synth_ || segment_.empty()) return false;
  drop_player();
  fluid_synth_all_sounds_off(synth_, -1);
  // Silencing every channel (-1) and resetting the synthesiser keeps notes and controller state
  // from the last run out of the new one.
  fluid_synth_system_reset(synth_);
  player_ = new_fluid_player(synth_);
  if (!player_) return false;
  if (fluid_player_add_mem(player_, segment_.data(), segment_.size()) != FLUID_OK ||
      fluid_player_play(player_) != FLUID_OK) {
    // On failure no player is left behind, so `is_playing` reports false.
    drop_player();
    return false;
  }
  return true;
}

void FluidMidiPlayer::Stop() {
  const std::lock_guard lock(render_mutex_);
  // The player is kept but stopped; playing again goes through `PlayFromStart`, which builds a new
  // one.
  if (player_) fluid_player_stop(player_);
  if (synth_) fluid_synth_all_sounds_off(synth_, -1);
}

bool FluidMidiPlayer::is_playing() const { return player_ && fluid_player_get_status(player_) == FLUID_PLAYER_PLAYING; }

void FluidMidiPlayer::SetMasterVolume(int hundredths_db) {
  // A volume set before the open is stored and applied when the synthesiser is built.
  volume_ = hundredths_db;
  apply_gain();
}

void FluidMidiPlayer::apply_gain() {
  if (!synth_) return;
  // `volume_` is in hundredths of a dB; for example, 0 gives 0.2, and -600 gives 0.2 × 10^-0.3 ≈
  // 0.1.
  const double gain = kBaseGain * std::pow(10.0, volume_ / 2000.0);
  fluid_synth_set_gain(synth_, static_cast<float>(std::clamp(gain, 0.0, 10.0)));
}

bool FluidMidiPlayer::render(float* left, float* right, int frames) {
  const std::unique_lock lock(render_mutex_, std::try_to_lock);
  // Returns false, leaving the buffers untouched, when the lock is busy, there is no synthesiser,
  // a driver renders on its own thread, or frames is not positive.
  if (!lock.owns_lock() || !synth_ || driver_ || frames <= 0) return false;
  // Separate left and right buffers with stride 1.
  return fluid_synth_write_float(synth_, frames, left, 0, 1, right, 0, 1) == FLUID_OK;
}

void FluidMidiPlayer::render_stereo(float* stereo, int frames) noexcept {
  if (frames <= 0) return;
  const std::unique_lock lock(render_mutex_, std::try_to_lock);
  if (lock.owns_lock() && synth_ && !driver_ &&
      fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2) == FLUID_OK)
    return;
  // Every failure fills all 2 × frames samples with zero, so the caller always gets a full buffer.
  std::fill(stereo, stereo + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
}

}  // namespace vocari::fluid
