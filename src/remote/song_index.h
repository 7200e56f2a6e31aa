#pragma once
// The catalogue as the phone remote shows it: the public fields of every song, held in memory
// in title order (stroke order, then number), with an index of the characters of titles and
// singers and the songs sorted by number, so a search reads a few lists of songs already in
// order instead of every song. Built once on a worker thread; immutable afterwards, so any
// number of server threads read it at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/song_record.h"
#include "remote/gram_index.h"
#include "util/collation.h"

namespace vocari::remote {

// What a guest may see of a song: never its path or anything else of the row.
struct PublicSong {
  std::string code, title, singer, lang, num, group;
  std::string love;  // favourites category ("1".."4", "99"; "0" or empty: none)
};

struct SongPage {
  std::vector<const PublicSong*> songs;
  std::size_t total = 0;
};

class SongIndex {
 public:
  static constexpr std::size_t kPageSize = 20;
  // Word counts above this browse as one group of long titles.
  static constexpr int kLongTitle = 10;

  SongIndex(std::vector<catalogue::SongRecord> rows, const util::Collator& collator);

  std::size_t size() const { return songs_.size(); }

  // Songs whose number starts with, or whose title or singer contains, every blank-separated
  // word of the query (Latin letters in any case).
  SongPage search(std::string_view query, std::size_t page) const;
  // Songs of a language whose title has `words` characters (kLongTitle: ten or more, or a
  // count that is not a number).
  SongPage by_language(std::string_view lang, int words, std::size_t page) const;
  SongPage by_singer(std::string_view singer, std::size_t page) const;
  SongPage by_favourites(std::string_view category, std::size_t page) const;

  // Browse lists, each value once: languages in stroke order, singer groups in stroke order,
  // the singers of a group in stroke order, the favourites categories in use.
  const std::vector<std::string>& languages() const { return languages_; }
  const std::vector<std::string>& groups() const { return groups_; }
  std::vector<std::string> singers(std::string_view group) const;
  const std::vector<std::string>& favourites() const { return favourites_; }

  // Lower-cases Latin letters (ASCII, Latin-1) and turns full-width ASCII forms and the
  // ideographic space into ASCII; every other character stays.
  static std::string fold(std::string_view utf8);
  // The leading number of a word count; -1 when it does not start with a digit.
  static int leading_number(std::string_view num);

 private:
  template <typename Match>
  SongPage collect(std::size_t page, Match&& match) const;

  struct Entry {
    PublicSong song;
    int words = -1;
  };
  bool matches(std::size_t i, std::string_view word) const;
  std::string_view searchable(std::size_t i) const;
  // The songs one word may match, in title order; exact when each surely does.
  GramIndex::Lookup candidates(std::string_view word) const;
  SongPage scan(const std::vector<std::string>& words, std::size_t page) const;

  std::vector<Entry> songs_;  // title order
  // What a search looks in, one run per song in title order: the folded title, U+0001, the
  // folded singer, NUL. One contiguous scan finds a word in all of them; start_[i] is where
  // song i's run begins (start_[size()] is the end).
  std::string searchable_;
  std::vector<std::size_t> start_;
  GramIndex grams_;
  std::vector<SongId> by_code_;  // songs in the order of their numbers
  std::vector<std::string> languages_, groups_, favourites_;
  struct Singer {
    std::string group, name, key;
  };
  std::vector<Singer> singers_;  // stroke order of name
};

}  // namespace vocari::remote
