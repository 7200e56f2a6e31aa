#pragma once
// Lyrics of a MIDI karaoke file (.kar, or any MIDI file with lyric events).
//
// Soft Karaoke files carry their words as text events (meta 0x01) in one track: "@" lines are
// headers (@T title, then artist, @L language, @I information, @K/@V format marks), "/" starts a
// new line, "\" a new paragraph, every other event is one syllable. Files without them but with
// lyric events (meta 0x05) use those: one syllable per event, a new line at "/", "\", CR or LF.
// Failing both, a track with at least eight text events after the start is read the same way
// (words as plain text events; the few texts at tick 0 are names and notes).
// A syllable lasts until the next one of its line; the last one of a line until the next line
// starts, at most kKarLastSyllableSeconds. The encoding is detected over all the words at once
// (UTF-8, Big5, GBK or Latin-1).
//
// Bad input never fails: see midi_file.h for the bounds. Times in seconds of the song.
// Threading: pure functions, any thread (the player calls them on the user-interface thread).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "playback/lyrics/lyrics.h"

namespace vocari::lyrics {

inline constexpr double kKarLastSyllableSeconds = 2.0;

// The reader's result: a plain value, times and length in seconds of the song.
struct KarSong {
  bool midi = false;       // the bytes are a MIDI file (perhaps damaged)
  std::string problem;     // what was wrong with the file, for the log; empty when nothing
  double length = 0;       // seconds to the last event of any track (also in document.length)
  LyricDocument document;  // no lines when the file has no words
};

KarSong ParseKar(std::string_view bytes);

// Reads and parses the file; nullopt when it cannot be read.
std::optional<KarSong> LoadKarFile(const std::filesystem::path& path);

}  // namespace vocari::lyrics
