#include "remote/song_index.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

#include "util/text_encoding.h"

namespace vocari::remote {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::vector<std::string> words_of(std::string_view q) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < q.size()) {
    while (i < q.size() && (q[i] == ' ' || q[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < q.size() && q[j] != ' ' && q[j] != '\t') ++j;
    if (j > i) words.emplace_back(q.substr(i, j - i));
    i = j;
  }
  return words;
}

// Values sorted by their collation key, each once.
std::vector<std::string> sorted_by_key(const std::set<std::string>& values, const util::Collator& collator) {
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const auto& v : values) keyed.emplace_back(collator.SortKey(v), v);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  for (auto& [k, v] : keyed) out.push_back(std::move(v));
  return out;
}

}  // namespace

std::string SongIndex::fold(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const auto next = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c + 32);
    } else if (c == 0xC3 && next(1) >= 0x80 && next(1) <= 0x9E && next(1) != 0x97) {
      // U+00C0..U+00DE (but U+00D7, the multiplication sign) to U+00E0..U+00FE.
      out += static_cast<char>(c);
      out += static_cast<char>(next(1) + 0x20);
      ++i;
    } else if (c == 0xEF && (next(1) == 0xBC || next(1) == 0xBD) && next(2) >= 0x80 && next(2) <= 0xBF) {
      // Full-width forms U+FF01..U+FF5E are the ASCII characters U+0021..U+007E.
      const unsigned code = 0xFF00u + (next(1) == 0xBD ? 0x40u : 0u) + (next(2) - 0x80u);
      if (code >= 0xFF01 && code <= 0xFF5E) {
        char ascii = static_cast<char>(code - 0xFF00 + 0x20);
        if (ascii >= 'A' && ascii <= 'Z') ascii = static_cast<char>(ascii + 32);
        out += ascii;
      } else {
        out.append(s.substr(i, 3));
      }
      i += 2;
    } else if (c == 0xE3 && next(1) == 0x80 && next(2) == 0x80) {
      out += ' ';  // the ideographic space separates words as a blank does
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int SongIndex::leading_number(std::string_view num) {
  num = trim(num);
  int n = -1;
  for (char c : num) {
    if (c < '0' || c > '9') break;
    n = (n < 0 ? 0 : n) * 10 + (c - '0');
    if (n > 1000000) break;
  }
  return n;
}

SongIndex::SongIndex(std::vector<catalogue::SongRecord> rows, const util::Collator& collator) {
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  songs_.reserve(rows.size());
  std::set<std::string> langs, groups, loves;
  std::map<std::pair<std::string, std::string>, bool> singers;
  for (auto& r : rows) {
    Entry e;
    e.song.code = std::move(r.code);
    e.song.title = std::move(r.title);
    e.song.singer = std::move(r.singer);
    e.song.lang = std::move(r.lang);
    e.song.num = std::move(r.num);
    const std::string_view sex = trim(r.sex);
    e.song.group = std::string(text::take_chars(sex, 1));
    e.song.love = std::string(trim(r.love_song));
    e.words = leading_number(e.song.num);
    if (!e.song.lang.empty()) langs.insert(e.song.lang);
    if (!e.song.group.empty()) groups.insert(e.song.group);
    if (!e.song.love.empty() && e.song.love != "0") loves.insert(e.song.love);
    const std::string_view singer = trim(e.song.singer);
    if (!singer.empty()) singers[{e.song.group, std::string(singer)}] = true;
    keys.push_back(collator.SortKey(e.song.title));
    songs_.push_back(std::move(e));
  }
  std::vector<std::size_t> order(songs_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return songs_[a].song.code < songs_[b].song.code;
  });
  std::vector<Entry> sorted;
  sorted.reserve(songs_.size());
  for (std::size_t i : order) sorted.push_back(std::move(songs_[i]));
  songs_ = std::move(sorted);
  start_.reserve(songs_.size() + 1);
  for (const Entry& e : songs_) {
    start_.push_back(searchable_.size());
    searchable_ += fold(e.song.title);
    searchable_ += '\x01';
    searchable_ += fold(e.song.singer);
    searchable_ += '\0';
  }
  start_.push_back(searchable_.size());
  languages_ = sorted_by_key(langs, collator);
  groups_ = sorted_by_key(groups, collator);
  favourites_.assign(loves.begin(), loves.end());
  for (const auto& [gs, unused] : singers) singers_.push_back({gs.first, gs.second, collator.SortKey(gs.second)});
  std::sort(singers_.begin(), singers_.end(), [](const Singer& a, const Singer& b) { return a.key < b.key; });
}

template <typename Match>
SongPage SongIndex::collect(std::size_t page, Match&& match) const {
  SongPage out;
  const std::size_t first = page * kPageSize;
  for (const Entry& e : songs_) {
    if (!match(e)) continue;
    if (out.total >= first && out.songs.size() < kPageSize) out.songs.push_back(&e.song);
    ++out.total;
  }
  return out;
}

std::string_view SongIndex::searchable(std::size_t i) const {
  return std::string_view(searchable_).substr(start_[i], start_[i + 1] - start_[i]);
}

// A word matches a song whose number starts with it or whose title or singer holds it.
bool SongIndex::matches(std::size_t i, std::string_view word) const {
  return std::string_view(songs_[i].song.code).substr(0, word.size()) == word ||
         searchable(i).find(word) != std::string_view::npos;
}

SongPage SongIndex::search(std::string_view query, std::size_t page) const {
  const std::vector<std::string> words = words_of(fold(query));
  if (words.empty()) return {};
  const auto all_match = [&](std::size_t i) {
    return std::all_of(words.begin(), words.end(), [&](const std::string& w) { return matches(i, w); });
  };
  SongPage out;
  const std::size_t first = page * kPageSize;
  const auto take = [&](std::size_t i) {
    if (out.total >= first && out.songs.size() < kPageSize) out.songs.push_back(&songs_[i].song);
    ++out.total;
  };
  const std::string& lead = words.front();
  if (std::all_of(lead.begin(), lead.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // A number may match a song by its code: look at every song.
    for (std::size_t i = 0; i < songs_.size(); ++i)
      if (all_match(i)) take(i);
    return out;
  }
  // Every place the first word occurs names a song (runs are in title order); the song's other
  // words are checked there, and the scan goes on from the next song's run.
  std::size_t i = 0, from = 0;
  const char* const base = searchable_.data();
  while (from < searchable_.size()) {
    const void* hit = memmem(base + from, searchable_.size() - from, lead.data(), lead.size());
    if (!hit) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
    while (start_[i + 1] <= at) ++i;
    if (all_match(i)) take(i);
    from = start_[i + 1];
  }
  return out;
}

SongPage SongIndex::by_language(std::string_view lang, int words, std::size_t page) const {
  return collect(page, [&](const Entry& e) {
    if (e.song.lang != lang) return false;
    if (words >= kLongTitle) return e.words >= kLongTitle || (e.words < 0 && !trim(e.song.num).empty());
    return e.words == words;
  });
}

SongPage SongIndex::by_singer(std::string_view singer, std::size_t page) const {
  return collect(page, [&](const Entry& e) { return trim(e.song.singer) == singer; });
}

SongPage SongIndex::by_favourites(std::string_view category, std::size_t page) const {
  return collect(page, [&](const Entry& e) { return e.song.love == category; });
}

std::vector<std::string> SongIndex::singers(std::string_view group) const {
  std::vector<std::string> out;
  for (const Singer& s : singers_)
    if (s.group == group) out.push_back(s.name);
  return out;
}

}  // namespace vocari::remote
