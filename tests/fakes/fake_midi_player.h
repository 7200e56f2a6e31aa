/*
 * Stands in for the MIDI port in tests, where opening, loading and playing only change fields the
 * test can read or set. Loading keeps the path only when files_readable is set and the file is a
 * real regular file on disk, so tests need an actual file. Playing needs both an open performance
 * and a loaded segment.
 */
#pragma once
// A MIDI player that keeps its state: the performance, the segment, what played, the volume.
// `files_readable` false makes every load fail; `can_open` false makes opening fail.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/midi_player.h"

namespace vocari::fakes {

class FakeMidiPlayer final : public MidiPlayer {
 public:
  bool OpenPerformance() override {
    if (!can_open) return false;
    // Counted only on the change from closed to open, so a second open while already open leaves
    // opens unchanged.
    if (!open) ++opens;
    open = true;
    return true;
  }
  void ClosePerformance() override {
    if (open) ++closes;
    open = false;
    // Closing also ends playback, so is_playing reads false after any close.
    playing = false;
  }
  bool performance_open() const override { return open; }
  bool LoadSegment(const std::filesystem::path& file) override {
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of throwing. A
    // failed load also clears the previous segment: loading a missing file after a.mid leaves
    // segment() empty.
    loaded = files_readable && std::filesystem::is_regular_file(file, ec) ? file : std::filesystem::path{};
    return !loaded.empty();
  }
  std::filesystem::path segment() const override { return loaded; }
  bool PlayFromStart() override {
    if (!open || loaded.empty()) return false;
    playing = true;
    played.push_back(loaded);
    return true;
  }
  void Stop() override { playing = false; }
  bool is_playing() const override { return playing; }
  void SetMasterVolume(int hundredths_db) override {
    volume = hundredths_db;
    volumes.push_back(hundredths_db);
  }
  int master_volume() const override { return volume; }
  std::string problem() const override { return {}; }

  bool can_open = true;
  bool files_readable = true;
  bool open = false;
  bool playing = false;
  int opens = 0, closes = 0;
  int volume = 0;
  std::filesystem::path loaded;
  std::vector<std::filesystem::path> played;
  std::vector<int> volumes;
};

}  // namespace vocari::fakes
