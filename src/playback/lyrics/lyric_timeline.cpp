/*
 * Turns a lyric document into per-frame lookups. The constructor sorts lines and syllables by
 * start, raises any end below its start, and precomputes line starts and character offsets. At()
 * binary-searches those starts to pick a phase and fill the two rows, calling WipeOf() for the
 * line being sung. ReadLyricTimeline picks the LRC or KAR reader by extension and wraps whatever
 * it returns. The views At() returns borrow doc_, so the timeline must outlive them.
 */
#include "playback/lyrics/lyric_timeline.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "playback/lyrics/kar_parser.h"
#include "playback/lyrics/lrc_parser.h"

namespace vocari::lyrics {

// At() runs upper_bound on starts_, so lines must be in start order; the stable sort keeps lines
// sharing a start in file order.
LyricTimeline::LyricTimeline(LyricDocument document) : doc_(std::move(document)) {
  auto& lines = doc_.lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const LyricLine& a, const LyricLine& b) { return a.start < b.start; });
  starts_.reserve(lines.size());
  before_.reserve(lines.size());
  chars_.reserve(lines.size());
  for (auto& line : lines) {
    // With end never below start, a line with end equal to start reaches the `position >=
    // line.end` test in WipeOf before any division by its zero length.
    line.end = std::max(line.end, line.start);
    std::stable_sort(line.syllables.begin(), line.syllables.end(),
                     [](const Syllable& a, const Syllable& b) { return a.start < b.start; });
    std::vector<std::size_t> before;
    before.reserve(line.syllables.size());
    std::size_t chars = 0;
    for (auto& s : line.syllables) {
      s.end = std::max(s.end, s.start);
      // before[j] holds the characters of syllables 0..j-1: syllables "to" and "day" give before
      // {0, 2} and chars 5.
      before.push_back(chars);
      chars += CharCount(s.text);
    }
    starts_.push_back(line.start);
    before_.push_back(std::move(before));
    chars_.push_back(chars);
  }
}

double LyricTimeline::WipeOf(std::size_t index, double position) const {
  if (index >= doc_.lines.size()) return 0;
  const LyricLine& line = doc_.lines[index];
  // A NaN position fails this comparison, so it yields 0.
  if (!(position > line.start)) return 0;  // also NaN
  if (position >= line.end) return 1;
  const auto& syllables = line.syllables;
  // No usable syllables: the wipe is linear in time. Here start < position < end, so the divisor
  // is positive.
  if (syllables.empty() || chars_[index] == 0) return (position - line.start) / (line.end - line.start);
  // First syllable starting after position; the one before it is being sung, or is the last one
  // already finished.
  const auto it = std::upper_bound(syllables.begin(), syllables.end(), position,
                                   [](double t, const Syllable& s) { return t < s.start; });
  if (it == syllables.begin()) return 0;
  const std::size_t j = static_cast<std::size_t>(it - syllables.begin()) - 1;
  const Syllable& s = syllables[j];
  // A zero-length syllable counts as fully sung. Between syllables, progress clamps to 1, so the
  // wipe holds still.
  const double progress = s.end > s.start ? std::clamp((position - s.start) / (s.end - s.start), 0.0, 1.0) : 1.0;
  // Example: before 2, "day" with 3 characters, halfway through it: 2 + 1.5 = 3.5 of 5 gives a
  // wipe of 0.7.
  const double sung = static_cast<double>(before_[index][j]) + static_cast<double>(CharCount(s.text)) * progress;
  return std::clamp(sung / static_cast<double>(chars_[index]), 0.0, 1.0);
}

LyricView LyricTimeline::At(double position) const {
  LyricView view;
  view.title = doc_.title;
  view.artist = doc_.artist;
  const auto& lines = doc_.lines;
  if (lines.empty()) return view;
  // A NaN position is treated as the start of the song.
  if (std::isnan(position)) position = 0;

  const auto row_of = [&](std::size_t line, double wipe) {
    // Rows are chosen by parity, so a line stays on the same row from read-ahead through its wipe.
    LyricRow& row = view.rows[line % 2];
    row.line = static_cast<int>(line);
    row.text = lines[line].text;
    row.wipe = wipe;
  };
  const auto set_next = [&](std::size_t next) {
    if (next >= lines.size()) return;
    view.next_line = static_cast<int>(next);
    view.next_text = lines[next].text;
    view.seconds_to_next = std::max(0.0, lines[next].start - position);
  };

  // The last line that has started; `count` of them.
  const auto count =
      static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin());
  // count is the number of lines starting at or before position. It is Singing only while position
  // is before the last started line's end; otherwise it is in a gap or past every line.
  if (count > 0 && position < lines[count - 1].end) {
    const std::size_t i = count - 1;
    view.phase = LyricPhase::Singing;
    view.current_line = static_cast<int>(i);
    view.current_text = lines[i].text;
    view.wipe = WipeOf(i, position);
    row_of(i, view.wipe);
    if (i + 1 < lines.size()) row_of(i + 1, 0);
    set_next(i + 1);
    return view;
  }
  // Every line has started, and the last one has ended.
  if (count == lines.size()) {
    view.phase = LyricPhase::Ended;
    return view;
  }
  // Before line `count`: the title card, or a pause before it.
  set_next(count);
  // Farther than the lead-in from the next line: both rows stay empty, but next_line and
  // seconds_to_next are set for a countdown.
  if (view.seconds_to_next > kLeadInSeconds) {
    view.phase = count == 0 ? LyricPhase::TitleCard : LyricPhase::Waiting;
    return view;
  }
  view.phase = LyricPhase::Waiting;
  row_of(count, 0);
  if (count + 1 < lines.size()) row_of(count + 1, 0);
  return view;
}

std::unique_ptr<LyricTimeline> ReadLyricTimeline(const std::filesystem::path& song) {
  std::string ext = song.extension().string();
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The extension is compared in upper case, so ".lrc" and ".Kar" match too.
  if (ext != ".LRC" && ext != ".KAR") return nullptr;
  LyricDocument doc;
  if (ext == ".LRC") {
    // A failed read leaves doc empty, so At() reports NoLyrics at every position.
    if (auto d = LoadLrcFile(song)) doc = std::move(*d);
  } else if (auto k = LoadKarFile(song)) {
    doc = std::move(k->document);
  }
  return std::make_unique<LyricTimeline>(std::move(doc));
}

}  // namespace vocari::lyrics
