#pragma once
// A microphone the test speaks into one window at a time, and a take recorder that writes a
// real (short, silent) WAV file when a take is saved.
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/wav_file.h"
#include "platform/wave_in.h"

namespace vocari::fakes {

class FakeWaveIn final : public WaveIn {
 public:
  bool Start() override {
    ++starts;
    started = present;
    return started;
  }
  void Stop() override {
    ++stops;
    started = false;
  }
  bool running() const override { return started && !lost; }
  InputLevel level() const override { return level_; }

  // One more window of input whose loudest sample is `peak` (0 ... 128).
  void window(int peak) {
    level_.peak = peak;
    ++level_.window;
  }

  bool present = true;  // a device is there to open
  bool lost = false;    // it went away after opening
  bool started = false;
  int starts = 0, stops = 0;

 private:
  InputLevel level_;
};

class FakeTakeRecorder final : public TakeRecorder {
 public:
  TakeStart Start(const std::filesystem::path& scratch_file) override {
    ++starts;
    if (!present) return TakeStart::NoDevice;
    running = true;
    scratch = scratch_file;
    return refuse_format ? TakeStart::FormatRefused : TakeStart::Started;
  }
  bool Save(const std::filesystem::path& file) override {
    if (!running) return false;
    running = false;
    // A tenth of a second of silence.
    if (!write_wav(file, std::vector<std::int16_t>(2 * 4410))) return false;
    saved.push_back(file);
    return true;
  }
  bool SaveLeftover(const std::filesystem::path& scratch_file, const std::filesystem::path& file) override {
    std::error_code ec;
    if (!std::filesystem::exists(scratch_file, ec)) return false;
    std::filesystem::rename(scratch_file, file, ec);
    if (!ec) saved.push_back(file);
    return !ec;
  }
  bool recording() const override { return running; }
  bool input_lost() const override { return running && lost; }
  TakeStatus status() const override { return {1000, 176400, 2, 16, 176400}; }

  bool present = true;
  bool refuse_format = false;
  bool lost = false;
  bool running = false;
  int starts = 0;
  std::filesystem::path scratch;
  std::vector<std::filesystem::path> saved;
};

}  // namespace vocari::fakes
