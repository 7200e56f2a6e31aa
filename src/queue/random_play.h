#pragma once
// Random play: when nobody has queued anything the player picks songs itself, from the whole
// catalogue, the favourites or one language, uniformly among the rows whose file is there.
// User-interface thread only.
#include <cstdint>
#include <random>

namespace vocari {
class Form1;
struct SongFilter;
}  // namespace vocari

namespace vocari::queue {

class RandomPlay {
 public:
  explicit RandomPlay(Form1& form);
  // Wires RndSong and RndOnOff.
  void attach();

  // Picks and plays one random song.
  void RndSong();
  // Flips the random-play switch and writes it back to the definition file.
  void RndOnOff();

  // The eligible rows for a RandomLanguage text (全部, empty or "0": all; 最愛: any favourite;
  // else the language in its first two characters).
  static SongFilter FilterFor(const std::string& random_language);

  // Draws before giving up when the picked rows' files are missing.
  static constexpr int kMaxPicks = 32;
  // A random song that cannot be played moves on to the next random song from inside its own
  // load; after this many in a row random play gives up instead of nesting without end.
  static constexpr int kMaxNestedSongs = 8;
  // Reseeds the generator (tests).
  void seed(std::uint64_t s) { rng_.seed(s); }
  // Draws made by the last RndSong.
  int last_picks = 0;

 private:
  void no_songs();
  Form1& f_;
  std::mt19937_64 rng_;
  int depth_ = 0;
};

}  // namespace vocari::queue
