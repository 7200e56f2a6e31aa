/*
 * Builds and queries an index from characters and neighbouring character pairs to sorted song
 * lists. While building, add() decodes each field into characters and appends the song to the list
 * of every character and pair it meets. finish() then sorts the grams and packs all the lists into
 * one array with offsets. find() answers a word from one list or from the intersection of its
 * pairs' lists.
 */
#include "remote/gram_index.h"

#include <algorithm>

#include "util/text_encoding.h"

namespace vocari::remote {
namespace {

// Stray values run from 0x110000 to 0x1100FF, all below 1 << 22, so pair(), which shifts a + 1
// left by 22, never yields the value of a single character.
constexpr std::uint32_t kStrayByte = 0x110000;  // + the byte: a byte that starts no character

// Songs arrive in increasing order with all their fields together, so a song already in a list can
// only be its last entry; this check keeps each list free of duplicates.
void note(std::vector<SongId>& list, SongId song) {
  if (list.empty() || list.back() != song) list.push_back(song);
}

}  // namespace

// For example, "é" is C3 A9: the length is 2 and cp starts as 0x03, then becomes 0x03 << 6 | 0x29
// = 0xE9. A lone C3 at the end of the text fails the length check and reads as 0x110000 + 0xC3.
std::uint32_t GramIndex::next_char(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = byte(i);
  std::size_t length = 0;
  std::uint32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, cp = c & 0x07;
  }
  bool whole = length > 0 && i + length <= s.size();
  for (std::size_t k = 1; whole && k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) whole = false;
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  // Only the first byte is consumed, so the bytes after it are read again as characters of their
  // own.
  if (!whole) {
    ++i;
    return kStrayByte + c;
  }
  i += length;
  return cp;
}

void GramIndex::add(SongId song, std::string_view field) {
  std::uint32_t previous = 0;
  bool first = true;
  for (std::size_t i = 0; i < field.size();) {
    const std::uint32_t c = next_char(field, i);
    note(building_[c], song);
    if (!first) note(building_[pair(previous, c)], song);
    previous = c;
    first = false;
  }
}

// Each building list is freed as soon as it has been copied, and building_ is then emptied, so the
// two forms of a list do not stay in memory together. offsets_ gets one entry more than grams_, so
// offsets_[k + 1] is valid for every k.
void GramIndex::finish() {
  grams_.reserve(building_.size());
  std::size_t total = 0;
  for (const auto& [gram, list] : building_) {
    grams_.push_back(gram);
    total += list.size();
  }
  std::sort(grams_.begin(), grams_.end());
  offsets_.reserve(grams_.size() + 1);
  songs_.reserve(total);
  for (const std::uint64_t gram : grams_) {
    offsets_.push_back(static_cast<std::uint32_t>(songs_.size()));
    auto& list = building_[gram];
    songs_.insert(songs_.end(), list.begin(), list.end());
    std::vector<SongId>().swap(list);
  }
  offsets_.push_back(static_cast<std::uint32_t>(songs_.size()));
  building_ = {};
}

// For example, if the gram is grams_[3], offsets_[3] is 10 and offsets_[4] is 14, the result is
// songs_[10] to songs_[13].
std::span<const SongId> GramIndex::list(std::uint64_t gram) const {
  const auto it = std::lower_bound(grams_.begin(), grams_.end(), gram);
  if (it == grams_.end() || *it != gram) return {};
  const auto k = static_cast<std::size_t>(it - grams_.begin());
  return std::span<const SongId>(songs_).subspan(offsets_[k], offsets_[k + 1] - offsets_[k]);
}

bool GramIndex::usable(std::string_view word) {
  return text::valid_utf8(word) && word.find('\0') == std::string_view::npos &&
         word.find('\x01') == std::string_view::npos;
}

// An empty word gives an empty, inexact result. If any pair has no songs, the result is empty at
// once, with no intersection. The shortest list is taken first, so every intersection is at most
// that size, and the loop stops as soon as the set is empty.
GramIndex::Lookup GramIndex::find(std::string_view word) const {
  std::vector<std::uint32_t> chars;
  for (std::size_t i = 0; i < word.size();) chars.push_back(next_char(word, i));
  Lookup out;
  if (chars.empty()) return out;
  if (chars.size() == 1) {
    out.songs = list(chars[0]);
    out.exact = true;
    return out;
  }
  std::vector<std::span<const SongId>> lists;
  for (std::size_t k = 0; k + 1 < chars.size(); ++k) {
    lists.push_back(list(pair(chars[k], chars[k + 1])));
    if (lists.back().empty()) return out;
  }
  std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
  out.songs = lists[0];
  for (std::size_t k = 1; k < lists.size() && !out.songs.empty(); ++k) out.keep(intersect(out.songs, lists[k]));
  // With two characters the single pair list answers the word exactly. With "abc", the songs
  // holding both "ab" and "bc" may still lack "abc", so the caller has to verify them.
  out.exact = chars.size() == 2;
  return out;
}

std::vector<SongId> intersect(std::span<const SongId> a, std::span<const SongId> b) {
  if (a.size() > b.size()) std::swap(a, b);
  std::vector<SongId> out;
  out.reserve(a.size());
  // For example, with 10 songs against 200, 160 < 200, so each of the 10 is searched for by binary
  // search. Each search starts where the last one stopped, because both lists increase. Once the
  // search reaches the end of b, no later, larger song can be in it.
  if (a.size() * 16 < b.size()) {
    // Each of the few is looked up in what is left of the many.
    auto from = b.begin();
    for (const SongId s : a) {
      from = std::lower_bound(from, b.end(), s);
      if (from == b.end()) break;
      if (*from == s) out.push_back(s);
    }
  } else {
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  }
  return out;
}

}  // namespace vocari::remote
