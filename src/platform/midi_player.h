#pragma once
// Background music: a General MIDI synthesiser playing one MIDI file at a time.
// The performance is the synthesiser with its output; it is opened and closed as a whole
// (closing stops all its music). The segment is the loaded file; it outlives the performance,
// but plays only while one is open. Every call returns at once; user-interface thread only.
#include <filesystem>
#include <string>

namespace vocari {

class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;

  // Opens the performance (no-op when open). False when no synthesiser could be made; a
  // missing soundfont or sound device still opens it, silent (see problem()).
  virtual bool OpenPerformance() = 0;
  // Stops all music and releases the synthesiser; safe when closed.
  virtual void ClosePerformance() = 0;
  virtual bool performance_open() const = 0;

  // Reads a MIDI file as the segment. False (and the previous segment dropped) when the file
  // cannot be read or is not a MIDI file.
  virtual bool LoadSegment(const std::filesystem::path& file) = 0;
  virtual std::filesystem::path segment() const = 0;

  // Plays the segment from its start on the open performance, cutting off what was playing.
  // False when no performance is open or no segment is loaded.
  virtual bool PlayFromStart() = 0;
  // Stops the segment; the performance stays open.
  virtual void Stop() = 0;
  virtual bool is_playing() const = 0;

  // Master volume in hundredths of a decibel (0 unchanged, -3000 is 30 dB down). Kept across
  // performances.
  virtual void SetMasterVolume(int hundredths_db) = 0;
  virtual int master_volume() const = 0;

  // Why the performance is silent or failed to open; empty when all is well.
  virtual std::string problem() const = 0;
};

}  // namespace vocari
