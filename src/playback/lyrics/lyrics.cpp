/*
 * Builds evenly timed syllables for untimed lines and counts or caps UTF-8 characters through the
 * text utilities.
 */
#include "playback/lyrics/lyrics.h"

#include "util/text_encoding.h"

namespace vocari::lyrics {

void SpreadCharactersLinearly(LyricLine& line) {
  line.syllables.clear();
  const std::size_t count = text::count_chars(line.text);
  // Empty text leaves no syllables, which WipeOf then wipes linearly in time.
  if (count == 0) return;
  line.syllables.reserve(count);
  // Example: four characters from 10 s to 12 s give a step of 0.5 and syllables starting at 10,
  // 10.5, 11 and 11.5.
  const double step = (line.end - line.start) / static_cast<double>(count);
  std::string_view rest = line.text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view one = text::take_chars(rest, 1);
    rest.remove_prefix(one.size());
    Syllable s;
    s.text = std::string(one);
    s.start = line.start + step * static_cast<double>(i);
    // The last one ends exactly at the line's end, whatever the rounding.
    s.end = i + 1 == count ? line.end : line.start + step * static_cast<double>(i + 1);
    line.syllables.push_back(std::move(s));
  }
}

std::string_view CapChars(std::string_view utf8, std::size_t max_chars) { return text::take_chars(utf8, max_chars); }

std::size_t CharCount(std::string_view utf8) { return text::count_chars(utf8); }

}  // namespace vocari::lyrics
