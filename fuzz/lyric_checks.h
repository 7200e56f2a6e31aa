/*
 * CheckDocument walks the lines of a parsed document, checking size limits, UTF-8, the order of
 * times and that the syllables spell each line. CheckTimeline builds a LyricTimeline over the same
 * document and passes the view at chosen times to CheckView. Every check goes through
 * VOCARI_CHECK, which hands fail the condition's own text and a line index, with 0 for
 * whole-document and view checks.
 */
#pragma once
// What every parsed lyric document and every screen computed from it must satisfy; a fuzz input
// that breaks one of these stops the fuzzer with the reason.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "playback/lyrics/lyric_timeline.h"
#include "playback/lyrics/lyrics.h"
#include "util/text_encoding.h"

namespace vocari::lyrics::fuzz {

[[noreturn]] inline void fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "lyric invariant broken: %s (line %zu)\n", what, line);
  std::abort();
}

#define VOCARI_CHECK(cond, line)    \
  do {                              \
    if (!(cond)) fail(#cond, line); \
  } while (0)

inline void CheckDocument(const LyricDocument& doc) {
  VOCARI_CHECK(doc.lines.size() <= kMaxLines, 0);
  VOCARI_CHECK(text::valid_utf8(doc.title) && text::valid_utf8(doc.artist), 0);
  std::size_t total = 0;
  for (std::size_t i = 0; i < doc.lines.size(); ++i) {
    const LyricLine& line = doc.lines[i];
    VOCARI_CHECK(text::valid_utf8(line.text), i);
    VOCARI_CHECK(!line.text.empty(), i);
    const std::size_t chars = text::count_chars(line.text);
    VOCARI_CHECK(chars <= kMaxLineChars, i);
    total += chars;
    VOCARI_CHECK(std::isfinite(line.start) && std::isfinite(line.end), i);
    VOCARI_CHECK(0 <= line.start && line.start <= line.end, i);
    // Lines may touch but not overlap: a line ending at 5.0 followed by one starting at 4.9 fails
    // here.
    if (i + 1 < doc.lines.size()) VOCARI_CHECK(line.end <= doc.lines[i + 1].start, i);
    std::string joined;
    // last holds the previous syllable's start, so starts never go backwards or before the line; a
    // syllable's end is not compared with the next one's start.
    double last = line.start;
    for (const Syllable& s : line.syllables) {
      joined += s.text;
      VOCARI_CHECK(last <= s.start && s.start <= s.end && s.end <= line.end, i);
      last = s.start;
    }
    // The line text is already known to be non-empty, so a line with no syllables fails here.
    VOCARI_CHECK(joined == line.text, i);
  }
  VOCARI_CHECK(total <= kMaxDocumentChars, 0);
}

inline void CheckView(const LyricView& v, std::size_t lines) {
  VOCARI_CHECK(v.wipe >= 0 && v.wipe <= 1, 0);
  VOCARI_CHECK(v.seconds_to_next >= 0, 0);
  for (const LyricRow& row : v.rows) {
    VOCARI_CHECK(row.line < static_cast<int>(lines), 0);
    VOCARI_CHECK(row.wipe >= 0 && row.wipe <= 1, 0);
  }
  if (v.phase == LyricPhase::Singing) {
    VOCARI_CHECK(v.current_line >= 0, 0);
    VOCARI_CHECK(v.rows[static_cast<std::size_t>(v.current_line) % 2].line == v.current_line, 0);
  }
}

// The screen at the edges of every line and a few positions around them.
inline void CheckTimeline(const LyricDocument& doc) {
  const LyricTimeline timeline(doc);
  const std::size_t n = doc.lines.size();
  // -1, NaN and infinity probe At with times outside every line.
  CheckView(timeline.At(-1), n);
  CheckView(timeline.At(NAN), n);
  CheckView(timeline.At(INFINITY), n);
  // Only the first 200 lines are probed, which bounds the work per input; start minus
  // kLeadInSeconds probes the moment before a line begins.
  for (std::size_t i = 0; i < n && i < 200; ++i) {
    const LyricLine& line = doc.lines[i];
    for (const double t : {line.start, (line.start + line.end) / 2, line.end, line.start - kLeadInSeconds}) {
      CheckView(timeline.At(t), n);
    }
  }
}

}  // namespace vocari::lyrics::fuzz
