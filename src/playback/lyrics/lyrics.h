#pragma once
// The lyric model shared by the LRC and KAR readers and the on-screen timeline.
//
// Units: every time is in seconds of the song (the media position, whatever the playback rate).
// Text is UTF-8; "characters" are UTF-8 characters, never bytes.
// Threading: plain values, no shared state; built and read on the user-interface thread (any
// single thread will do).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vocari::lyrics {

// Bounds every reader applies, so a hostile or broken file cannot make a document grow without
// limit. A longer line is cut at a character boundary; lines past the limit are dropped.
inline constexpr std::size_t kMaxLineChars = 1000;
inline constexpr std::size_t kMaxLines = 10000;
// Total characters of a document (a plain line has one syllable per character).
inline constexpr std::size_t kMaxDocumentChars = 200000;
// A last line with nothing after it stays on screen this long at most.
inline constexpr double kLastLineSeconds = 8.0;

// One wiped unit: a word of an enhanced LRC line, a syllable of a KAR file, or one character of
// a plain LRC line. start <= end, in seconds of the song; the wipe covers it linearly between
// them. A plain value: user-interface thread, like everything lyric.
struct Syllable {
  std::string text;
  double start = 0;
  double end = 0;
};

// One line as the singer reads it. `text` (UTF-8) is the concatenation of the syllables' texts,
// and the syllables are in time order within [start, end] (seconds). A plain value.
struct LyricLine {
  std::string text;
  double start = 0;
  double end = 0;
  std::vector<Syllable> syllables;
  bool new_paragraph = false;  // KAR "\": a new verse starts here
};

// A whole song's lyrics: lines sorted by start, non-overlapping (a line ends at or before the
// next one starts). Metadata as given by the file (empty when absent: the player then shows the
// catalogue's title and singer). A plain value, built by a reader and then read-only; hand it to
// a LyricTimeline on the user-interface thread.
struct LyricDocument {
  std::string title;
  std::string artist;
  std::string album;
  std::string author;             // LRC [by:], who wrote the lyric file
  std::string language;           // LRC [la:]/[lang:], KAR @L
  std::vector<std::string> info;  // KAR @I lines and further @T lines
  int offset_ms = 0;              // LRC [offset:], already applied to every time below
  double length = 0;              // the song's length when the file says it (LRC [length:], KAR last event); 0 unknown
  std::vector<LyricLine> lines;
};

// Splits `line.text` into one syllable per character spread evenly over [start, end], so the
// wipe moves at a steady pace. Used for lines that carry no word timing.
void SpreadCharactersLinearly(LyricLine& line);

// The first at most max_chars characters of valid UTF-8 text.
std::string_view CapChars(std::string_view utf8, std::size_t max_chars);

// Number of UTF-8 characters.
std::size_t CharCount(std::string_view utf8);

}  // namespace vocari::lyrics
