#include "remote/song_index.h"

#include <algorithm>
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
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE (but U+00D7, the multiplication sign) to U+00E0..U+00FE.
      auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0x80 && d <= 0x9E && d != 0x97) out[i + 1] = static_cast<char>(d + 0x20);
      ++i;
    } else if (c == 0xEF && i + 2 < out.size() && static_cast<unsigned char>(out[i + 1]) == 0xBC) {
      // Full-width U+FF21..U+FF3A to U+FF41..U+FF5A.
      auto d = static_cast<unsigned char>(out[i + 2]);
      if (d >= 0xA1 && d <= 0xBA) {
        out[i + 1] = static_cast<char>(0xBD);
        out[i + 2] = static_cast<char>(d - 0x20);
      }
      i += 2;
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
    e.title_fold = fold(e.song.title);
    e.singer_fold = fold(e.song.singer);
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

SongPage SongIndex::search(std::string_view query, std::size_t page) const {
  std::vector<std::string> words = words_of(fold(query));
  if (words.empty()) return {};
  return collect(page, [&](const Entry& e) {
    for (const auto& w : words) {
      const bool hit = e.song.code.compare(0, w.size(), w) == 0 || e.title_fold.find(w) != std::string::npos ||
                       e.singer_fold.find(w) != std::string::npos;
      if (!hit) return false;
    }
    return true;
  });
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

const PublicSong* SongIndex::find(std::string_view code) const {
  for (const Entry& e : songs_)
    if (e.song.code == code) return &e.song;
  return nullptr;
}

std::vector<std::string> SongIndex::singers(std::string_view group) const {
  std::vector<std::string> out;
  for (const Singer& s : singers_)
    if (s.group == group) out.push_back(s.name);
  return out;
}

}  // namespace vocari::remote
