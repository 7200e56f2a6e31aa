#pragma once
// What the lyric screen shows at a song position: a pure function of (document, position), so
// it follows seeks, pauses and tempo changes by itself. `position` is the song position in
// seconds as the media graph reports it, whatever the playback rate.
//
// Two rows, like a karaoke screen: line i is always on row i % 2. While line i is sung its row
// wipes and the other row already shows line i + 1, so the singer reads ahead. Before the first
// line the title card shows (title and singer); kLeadInSeconds before a line that follows a
// pause (the first line, or after an instrumental gap) the rows show it and the line after it,
// unwiped, with a countdown. After the last line nothing shows.
//
// Threading: build and query on the user-interface thread; At() is const and allocates nothing.
// The string views in a LyricView point into the timeline's document: valid while it lives.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "playback/lyrics/lyrics.h"

namespace vocari::lyrics {

inline constexpr double kLeadInSeconds = 4.0;

enum class LyricPhase {
  NoLyrics,   // the document has no lines
  TitleCard,  // before the first line's lead-in: title and artist
  Waiting,    // lead-in before a line (song start or after a gap): next lines shown, none wiped
  Singing,    // a line is being wiped
  Ended,      // after the last line
};

// One of the two lyric rows of the screen.
struct LyricRow {
  int line = -1;  // index in the document, -1 for an empty row
  std::string_view text;
  double wipe = 0;  // 0..1 of the row's characters already sung
};

// Everything the lyric screen shows at one position. Seconds; wipes 0..1 in characters. Built
// by LyricTimeline::At on the user-interface thread; its views borrow the timeline's document.
struct LyricView {
  LyricPhase phase = LyricPhase::NoLyrics;
  std::string_view title;  // for the title card; empty when the file names none
  std::string_view artist;
  std::array<LyricRow, 2> rows;  // [0] upper, [1] lower
  int current_line = -1;         // the line being sung (Singing only)
  std::string_view current_text;
  double wipe = 0;     // of the current line, in characters: 0..1
  int next_line = -1;  // the line sung next, -1 when none
  std::string_view next_text;
  double seconds_to_next = 0;  // Waiting and TitleCard: until next_line starts (for a countdown)
};

// A document prepared for per-frame lookups (line starts and per-syllable character counts).
// User-interface thread; At() and WipeOf() are const, pure and allocation-free.
class LyricTimeline {
 public:
  // Sorts the lines by start if a caller built them out of order; O(total syllables).
  explicit LyricTimeline(LyricDocument document);

  const LyricDocument& document() const { return doc_; }

  // O(log lines + log syllables of the current line).
  LyricView At(double position) const;

  // Wipe fraction of one line at `position`: 0 before it, 1 after its last syllable.
  double WipeOf(std::size_t line, double position) const;

 private:
  LyricDocument doc_;
  std::vector<double> starts_;                    // line starts, for the binary search
  std::vector<std::vector<std::size_t>> before_;  // per line: characters before each syllable
  std::vector<std::size_t> chars_;                // per line: characters of its syllables
};

// The timeline of a lyric song's file: an .LRC or .KAR file (extension in any case) gives its
// lyrics; a file that cannot be read or holds no words gives an empty timeline (the title card
// still shows). Null for any other file.
std::unique_ptr<LyricTimeline> ReadLyricTimeline(const std::filesystem::path& song);

}  // namespace vocari::lyrics
