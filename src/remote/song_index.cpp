/*
 * Builds an in-memory index of the song catalogue and answers phone searches and paged lists from
 * it. The constructor sorts songs by the collation key of their title, so a SongId is a position
 * in that order and results listed by ascending id come out in title order. For each song it keeps
 * a folded title-and-singer run in one string, gives those runs to the gram index, and keeps the
 * ids sorted by song number for prefix lookups. search() intersects each word's candidates and
 * then checks the words the gram lookup could not settle; the browse lists test every song through
 * collect().
 */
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

// Splits on spaces and tabs only; runs of blanks give no empty words, so a query of only blanks
// gives none.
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
  // Pairs sort by key first and by value when keys are equal, so the order is fixed even when two
  // values collate alike.
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const auto& v : values) keyed.emplace_back(collator.SortKey(v), v);
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::string> out;
  for (auto& [k, v] : keyed) out.push_back(std::move(v));
  return out;
}

}  // namespace

// The output can be shorter than the input, so offsets in folded text do not map back to the
// original.
std::string SongIndex::fold(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // next() gives 0 past the end, so a sequence cut short fails every test below and its bytes
    // are copied as they are.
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
      // Example: full-width "Ａ" is EF BC A1, giving code 0xFF00 + 0x21 = 0xFF21, then 0x41 'A',
      // then 'a'. FF00 and FF5F..FF7F fail this test and are copied whole.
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
    // After n passes 1000000 the loop stops, so one more digit takes it to at most 10000009, well
    // within int. Text that does not start with a digit after trimming gives -1; "12abc" gives 12.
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
    // A favourite marked "0" is left out of the category list, though by_favourites still matches
    // it by its exact text.
    if (!e.song.love.empty() && e.song.love != "0") loves.insert(e.song.love);
    const std::string_view singer = trim(e.song.singer);
    // The map removes duplicate singers within a group; the same name under two groups stays
    // twice.
    if (!singer.empty()) singers[{e.song.group, std::string(singer)}] = true;
    keys.push_back(collator.SortKey(e.song.title));
    songs_.push_back(std::move(e));
  }
  std::vector<std::size_t> order(songs_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    // Equal title keys fall back to the song number, so the same rows always give the same order
    // and the same SongIds.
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
    // Query words hold no control characters, so the \x01 keeps a match from spanning title and
    // singer; the \0 ends the run.
    searchable_ += '\x01';
    searchable_ += fold(e.song.singer);
    searchable_ += '\0';
  }
  // The final offset lets searchable(i) read start_[i + 1] for the last song too.
  start_.push_back(searchable_.size());
  // A song's run is one field: the pairs across the separator are never asked for, as words
  // hold no control characters.
  for (std::size_t i = 0; i < songs_.size(); ++i) {
    const std::string_view run = searchable(i);
    grams_.add(static_cast<SongId>(i), run.substr(0, run.size() - 1));
  }
  grams_.finish();
  by_code_.resize(songs_.size());
  std::iota(by_code_.begin(), by_code_.end(), SongId{0});
  std::sort(by_code_.begin(), by_code_.end(),
            [&](SongId a, SongId b) { return songs_[a].song.code < songs_[b].song.code; });
  languages_ = sorted_by_key(langs, collator);
  groups_ = sorted_by_key(groups, collator);
  // Favourites keep the set's byte order, not collation order like languages and groups.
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
    // Every match counts toward total, but only matches from position first up to kPageSize of
    // them are kept, so a page past the end has no songs and the full total. The pointers point
    // into songs_.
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

// Every song, every word: for queries the index cannot read (bytes that are no text).
SongPage SongIndex::scan(const std::vector<std::string>& words, std::size_t page) const {
  SongPage out;
  const std::size_t first = page * kPageSize;
  for (std::size_t i = 0; i < songs_.size(); ++i) {
    if (!std::all_of(words.begin(), words.end(), [&](const std::string& w) { return matches(i, w); })) continue;
    if (out.total >= first && out.songs.size() < kPageSize) out.songs.push_back(&songs_[i].song);
    ++out.total;
  }
  return out;
}

GramIndex::Lookup SongIndex::candidates(std::string_view word) const {
  // compare(0, word.size(), word) looks only at the first word.size() characters of the number, so
  // the two partition points bound the run of numbers that start with the word.
  GramIndex::Lookup found = grams_.find(word);
  // The songs whose numbers start with the word are one run of the numbers' order.
  const auto start_vs_word = [&](SongId s) { return songs_[s].song.code.compare(0, word.size(), word); };
  const auto lo =
      std::partition_point(by_code_.begin(), by_code_.end(), [&](SongId s) { return start_vs_word(s) < 0; });
  const auto hi = std::partition_point(lo, by_code_.end(), [&](SongId s) { return start_vs_word(s) == 0; });
  if (lo == hi) return found;
  std::vector<SongId> numbered;
  // The run is in number order, not id order, so it is sorted first; set_union needs both inputs
  // ascending and keeps ids found in both only once. With 10000 songs, a run of 300 (9600 < 10000)
  // is merged here, and one of 400 (12800) uses the bit map.
  if (static_cast<std::size_t>(hi - lo) * 32 < songs_.size()) {
    std::vector<SongId> run(lo, hi);
    std::sort(run.begin(), run.end());
    numbered.reserve(run.size() + found.songs.size());
    std::set_union(run.begin(), run.end(), found.songs.begin(), found.songs.end(), std::back_inserter(numbered));
  } else {
    // A short number matches much of the catalogue: one bit a song puts them in order.
    std::vector<std::uint64_t> bits(songs_.size() / 64 + 1);
    const auto mark = [&](SongId s) { bits[s / 64] |= std::uint64_t{1} << (s % 64); };
    std::for_each(lo, hi, mark);
    std::for_each(found.songs.begin(), found.songs.end(), mark);
    numbered.reserve(static_cast<std::size_t>(hi - lo) + found.songs.size());
    for (std::size_t w = 0; w < bits.size(); ++w)
      for (std::uint64_t b = bits[w]; b != 0; b &= b - 1)
        numbered.push_back(static_cast<SongId>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(b))));
  }
  found.keep(std::move(numbered));
  return found;
}

SongPage SongIndex::search(std::string_view query, std::size_t page) const {
  std::vector<std::string> words = words_of(fold(query));
  // An empty or all-blank query gives an empty page with total 0.
  if (words.empty()) return {};
  // A word typed twice narrows nothing.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  // If one word cannot be used by the gram index, the whole query goes to a full scan.
  if (!std::all_of(words.begin(), words.end(), [](const std::string& w) { return GramIndex::usable(w); }))
    return scan(words, page);
  // Each word's candidates, the fewest first; their intersection holds every song found.
  struct Word {
    const std::string* text;
    GramIndex::Lookup lookup;
  };
  std::vector<Word> looked;
  for (const std::string& w : words) {
    looked.push_back({&w, candidates(w)});
    // A word with no candidate means no song can match every word.
    if (looked.back().lookup.songs.empty()) return {};
  }
  std::sort(looked.begin(), looked.end(),
            [](const Word& a, const Word& b) { return a.lookup.songs.size() < b.lookup.songs.size(); });
  // Starting from the smallest list keeps each later intersection no larger than it, and the loop
  // stops once the result is empty.
  std::span<const SongId> found = looked.front().lookup.songs;
  std::vector<SongId> made;
  for (std::size_t k = 1; k < looked.size() && !found.empty(); ++k) {
    made = intersect(found, looked[k].lookup.songs);
    found = made;
  }
  // Words of three characters or more were found by their pairs: each candidate is checked.
  std::vector<const std::string*> unsure;
  for (const Word& w : looked)
    if (!w.lookup.exact) unsure.push_back(w.text);
  SongPage out;
  const std::size_t first = page * kPageSize;
  for (const SongId i : found) {
    if (!std::all_of(unsure.begin(), unsure.end(), [&](const std::string* w) { return matches(i, *w); })) continue;
    if (out.total >= first && out.songs.size() < kPageSize) out.songs.push_back(&songs_[i].song);
    ++out.total;
  }
  return out;
}

SongPage SongIndex::by_language(std::string_view lang, int words, std::size_t page) const {
  return collect(page, [&](const Entry& e) {
    if (e.song.lang != lang) return false;
    // The longest bucket also takes songs whose count field is filled but starts with no digit, so
    // those songs still appear under some count.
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
