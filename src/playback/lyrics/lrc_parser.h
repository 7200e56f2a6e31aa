#pragma once
// Reader of LRC lyric files (the text file next to an MP3 of the same name).
//
// Line stamps [mm:ss], [mm:ss.xx], [mm:ss.xxx] (one or several per line: the line is sung at each
// time), tags [ti:] [ar:] [al:] [by:] [la:] [length:] [offset:], and enhanced word stamps
// <mm:ss.xx> inside a line, which give the wipe its timing. A line without word stamps is wiped
// at a steady pace, one syllable per character. An empty stamped line ends the line before it
// (an instrumental gap). Lines sharing a start time (an original and its translation) become one
// line. [offset:+ms] moves every time earlier by that much (the usual LRC meaning).
//
// Bad input never fails: unreadable bytes become U+FFFD, malformed stamps and lines are skipped,
// and the bounds of lyrics.h apply. Times are seconds of the song; negative times become 0.
// Threading: pure functions, any thread (the player calls them on the user-interface thread).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "playback/lyrics/lyrics.h"

namespace vocari::lyrics {

// Bytes of an LRC file read at most; real files are a few kilobytes.
inline constexpr std::size_t kMaxLrcBytes = 1 << 20;

// What the player knows about the song beyond the file. Seconds.
struct LrcOptions {
  double song_length = 0;  // seconds, when the player knows it (bounds the last line); 0 unknown
};

LyricDocument ParseLrc(std::string_view bytes, const LrcOptions& options = {});

// Reads and parses the file; nullopt when it cannot be read.
std::optional<LyricDocument> LoadLrcFile(const std::filesystem::path& path, const LrcOptions& options = {});

// "mm:ss", "mm:ss.x" to "mm:ss.xxxxxx" (also ':' before the fraction), spaces around allowed;
// nullopt for anything else. Exposed for the tests.
std::optional<double> ParseLrcTime(std::string_view stamp);

}  // namespace vocari::lyrics
