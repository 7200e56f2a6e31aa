#pragma once
// Made-up karaoke songs: a melody (the "vocal") and an accompaniment (chords, bass and a
// beat), as PCM with the accompaniment on one channel and the vocal on the other, as a MIDI
// karaoke file with lyrics, and as the lyrics of an LRC file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vocari::demo_media {

// Where the accompaniment is: the catalogue's channel field says 左 or 右; 立體 mixes both.
enum class Side { Left, Right, Stereo };

struct Note {
  double start = 0, length = 0;  // seconds
  int pitch = 60;                // MIDI note number
  std::string syllable;          // lyric sung on this note (may be empty)
  bool line_start = false;       // first note of a lyric line
};

struct Song {
  int seed = 0;
  double seconds = 24;
  double beat = 0.5;                     // seconds per beat
  std::vector<Note> melody;              // the vocal line
  std::vector<std::vector<int>> chords;  // one chord per bar of four beats
};

Song MakeSong(int seed, double seconds);

// 44.1 kHz stereo 16-bit samples, interleaved.
std::vector<std::int16_t> Render(const Song& song, Side accompaniment);
bool WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& stereo, int rate = 44100);

// A short applause-like noise (for the applause sound).
std::vector<std::int16_t> Applause(double seconds);

// The click of a number key: a short pip, one pitch per digit (0..9), 80 ms.
std::vector<std::int16_t> KeyClick(int digit);

// Standard MIDI file, format 1; with lyrics as Soft Karaoke text events when `karaoke`.
bool WriteMidi(const std::filesystem::path& file, const Song& song, Side accompaniment, bool karaoke,
               const std::string& title);

// LRC text: one timed line per lyric line.
std::string LrcText(const Song& song, const std::string& title);

}  // namespace vocari::demo_media
