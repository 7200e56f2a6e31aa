#pragma once
// A bounded Standard MIDI File reader for what the lyric display needs: the text and lyric meta
// events with their times, and the tempo map. Notes and controllers are stepped over, not kept.
//
// Defensive: the header's track count is not trusted (at most kMaxMidiTracks chunks are read,
// as many as the file holds), chunk lengths past the end of the file are cut to it, a track
// stops at the first event it cannot read, tempo 0 is ignored, and events, texts and tempo
// changes are counted against fixed limits. A RIFF "RMID" wrapper is unwrapped.
// Threading: pure functions and plain values, any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vocari::lyrics {

inline constexpr std::size_t kMaxMidiBytes = 16 << 20;
inline constexpr std::size_t kMaxMidiTracks = 256;
inline constexpr std::size_t kMaxMidiEvents = 4'000'000;
inline constexpr std::size_t kMaxMidiTexts = 50'000;
inline constexpr std::size_t kMaxMidiTextBytes = 512;  // one text event, the rest cut
inline constexpr std::size_t kMaxMidiTempos = 50'000;
inline constexpr std::uint32_t kDefaultMicrosPerQuarter = 500'000;  // 120 beats a minute

// A text (0x01) or lyric (0x05) meta event; tick is absolute from the track's start.
struct MidiText {
  std::uint64_t tick = 0;
  std::uint8_t type = 0;  // meta type: 0x01 text, 0x05 lyric
  std::uint16_t track = 0;
  std::string bytes;  // as in the file, encoding unknown
};

// A set-tempo meta event (0x51): microseconds per quarter note from `tick` on.
struct TempoChange {
  std::uint64_t tick = 0;
  std::uint32_t micros_per_quarter = kDefaultMicrosPerQuarter;
};

// What ScanMidi found: a plain value (ticks, not seconds; TempoMap converts).
struct MidiScan {
  bool ok = false;      // an MThd header was found; the rest is best effort
  std::string problem;  // first thing that was wrong, for the log; empty when none
  int format = 0;
  std::uint16_t division = 0;
  std::size_t tracks = 0;           // MTrk chunks read
  std::vector<TempoChange> tempos;  // file order per track, tracks one after another
  std::vector<MidiText> texts;
  std::uint64_t last_tick = 0;  // the latest event of any track
};

MidiScan ScanMidi(std::string_view bytes);

// Ticks to seconds for one file: metrical division (ticks per quarter note, through the tempo
// changes of every track) or SMPTE division (frames per second times ticks per frame, tempo
// ignored). An unusable division (0) is taken as 96 ticks per quarter. Immutable once built;
// any thread.
class TempoMap {
 public:
  TempoMap(std::uint16_t division, std::vector<TempoChange> tempos);
  double Seconds(std::uint64_t tick) const;  // O(log tempo changes)

 private:
  struct Segment {
    std::uint64_t tick;
    double seconds;
    double seconds_per_tick;
  };
  std::vector<Segment> segments_;
};

}  // namespace vocari::lyrics
