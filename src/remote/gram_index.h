#pragma once
// Which songs hold a piece of text: for every character and every pair of neighbouring
// characters of the songs' (folded) fields, the songs holding it, in song order. Built once,
// then read by any number of threads. A word of one or two characters is answered exactly by
// one list; a longer word by the intersection of its pairs' lists, which the caller verifies.
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocari::remote {

using SongId = std::uint32_t;

class GramIndex {
 public:
  // Songs are added in increasing id order, each with all its fields before the next song;
  // pairs never span two fields.
  void add(SongId song, std::string_view field);
  // Turns the lists gathered by add into their compact form; add may not be called after.
  void finish();

  // The songs a word may be in, increasing: one of the index's own lists, or one made for the
  // lookup (`songs` then points into `made`, so a lookup is moved, never copied).
  struct Lookup {
    std::span<const SongId> songs;
    std::vector<SongId> made;
    bool exact = false;  // every song listed holds the word, not only its pairs
    Lookup() = default;
    Lookup(Lookup&&) = default;
    Lookup& operator=(Lookup&&) = default;
    void keep(std::vector<SongId> list) {
      made = std::move(list);
      songs = made;
    }
  };
  // `word`: valid UTF-8 without the bytes 0 and 1 (usable() says so).
  Lookup find(std::string_view word) const;
  static bool usable(std::string_view word);

  // The songs of one character or pair (empty when none holds it).
  std::span<const SongId> list(std::uint64_t gram) const;

  // One character of UTF-8 at `i` (advanced past it): its code point, or for a byte that does
  // not start a well-formed sequence a value of its own above U+10FFFF. The same bytes always
  // read the same, wherever they stand, so a substring of bytes is a substring of characters.
  static std::uint32_t next_char(std::string_view text, std::size_t& i);
  static std::uint64_t pair(std::uint32_t a, std::uint32_t b) { return (std::uint64_t{a} + 1) << 22 | b; }

 private:
  std::unordered_map<std::uint64_t, std::vector<SongId>> building_;
  // Compact form: grams_ sorted; the songs of grams_[k] are songs_[offsets_[k] .. offsets_[k+1]).
  std::vector<std::uint64_t> grams_;
  std::vector<std::uint32_t> offsets_;
  std::vector<SongId> songs_;
};

// The songs in both increasing lists, in order. Fast when one is much shorter than the other.
std::vector<SongId> intersect(std::span<const SongId> a, std::span<const SongId> b);

}  // namespace vocari::remote
