/*
 * check_derived accepts a derived song whose problem text is UTF-8. When there is no problem, it
 * checks the row's text, its field lengths and its required fields, the channel, and the preferred
 * code, which five_digits_or_empty allows to be empty or exactly five ASCII digits.
 */
#pragma once
// What every song a scan derives from a file must satisfy.
#include <string>

#include "catalogue/scan/scanner.h"
#include "catalogue/text.h"
#include "fuzz_util.h"

namespace vocari::fuzz {

inline bool five_digits_or_empty(const std::string& code) {
  if (code.empty()) return true;
  if (code.size() != 5) return false;
  for (const char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

inline void check_derived(const catalogue::scan::DerivedSong& song) {
  using catalogue::CharCount;
  using catalogue::IsValidUtf8;
  FUZZ_CHECK(IsValidUtf8(song.problem));
  // A song with a problem is not checked beyond its message.
  if (!song.problem.empty()) return;
  const catalogue::SongRecord& row = song.row;
  FUZZ_CHECK(!row.title.empty());
  for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) {
    if (i != static_cast<std::size_t>(catalogue::Column::KtvPath)) FUZZ_CHECK(IsValidUtf8(row.field(i)));
  }
  FUZZ_CHECK(CharCount(row.title) <= catalogue::kMaxFieldChars);
  FUZZ_CHECK(CharCount(row.singer) <= catalogue::kMaxFieldChars);
  FUZZ_CHECK(!row.num.empty() && !row.note.empty() && !row.lang.empty());
  FUZZ_CHECK(row.channel == "左" || row.channel == "右" || row.channel == "立體");
  FUZZ_CHECK(five_digits_or_empty(song.preferred_code));
}

}  // namespace vocari::fuzz
