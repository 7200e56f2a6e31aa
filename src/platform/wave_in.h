#pragma once
// The microphone (the default capture device, or a WAV file standing in for it): its level,
// which the user-interface thread reads without ever waiting, and takes recorded from it.
#include <cstdint>
#include <filesystem>

namespace vocari {

// The loudest sample of one window of input on the scale of 8-bit PCM's distance from the
// middle (0 ... 128), and the window's number (1 for the first; 0 while none is complete).
struct InputLevel {
  int peak = 0;
  std::uint64_t window = 0;
};

class WaveIn {
 public:
  static constexpr double kWindowSeconds = 0.5;

  virtual ~WaveIn() = default;
  // Opens and starts the input; false when there is none. Never waits for a device.
  // User-interface thread.
  virtual bool Start() = 0;
  // Stops and closes it; safe when it was not started. User-interface thread.
  virtual void Stop() = 0;
  // Started and still delivering (false once a device has gone away). User-interface thread.
  virtual bool running() const = 0;
  // The last complete window. Any thread; lock-free.
  virtual InputLevel level() const = 0;
};

// How starting a take went.
enum class TakeStart {
  Started,        // recording as asked
  FormatRefused,  // recording, but the input would not take the take's format
  NoDevice,       // no input: nothing is recorded
};

// What a running take holds so far.
struct TakeStatus {
  long milliseconds = 0;
  long bytes = 0;
  int channels = 0;
  int bits_per_sample = 0;
  long bytes_per_second = 0;
};

// Takes: the microphone mixed with what the program plays, as the room hears it, written as
// PCM, 44,100 Hz, 16-bit, stereo.
class TakeRecorder {
 public:
  virtual ~TakeRecorder() = default;
  // Starts a take written to `scratch` (a temporary name beside the takes). User-interface thread.
  virtual TakeStart Start(const std::filesystem::path& scratch) = 0;
  // Ends the running take, completes its WAV file and moves it to `file`, replacing a file of
  // that name. False (and nothing moved) when no take runs or it cannot be completed. Waits a
  // bounded time. User-interface thread.
  virtual bool Save(const std::filesystem::path& file) = 0;
  // A take left at `scratch` by a run that was killed: completes its WAV sizes from its length
  // and moves it to `file`. False when there is none; one holding no WAV is removed.
  // User-interface thread, while no take runs.
  virtual bool SaveLeftover(const std::filesystem::path& scratch, const std::filesystem::path& file) = 0;
  virtual bool recording() const = 0;
  // The input stopped delivering during the take (a device that went away). User-interface thread.
  virtual bool input_lost() const = 0;
  virtual TakeStatus status() const = 0;
};

}  // namespace vocari
