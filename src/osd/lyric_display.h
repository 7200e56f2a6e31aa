#pragma once
// The lyric screen of LRC and KAR songs: two rows of large outlined Kai type in the video area,
// the current line wiped from the unsung colours to the sung ones, the next line waiting on the
// other row, the title and singer before the first line. A pure function of the song position
// (seconds of the media graph), so pauses, seeks and rate changes need nothing special.
// User-interface thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "osd/caption.h"
#include "platform/screen.h"

namespace vocari::lyrics {
class LyricTimeline;
}

namespace vocari::osd {

inline constexpr const char* kLyricFont = "標楷體";
// Unsung: white letters, dark blue outline. Sung: orange letters, white outline (0x00BBGGRR).
inline constexpr std::uint32_t kLyricInColor = 0xFFFFFF;
inline constexpr std::uint32_t kLyricOutColor = 0x800000;
inline constexpr std::uint32_t kSungInColor = 0x0080FF;
inline constexpr std::uint32_t kSungOutColor = 0xFFFFFF;
// Font size on an 800-pixel-wide video area; scaled with the area, shrunk to fit a long line.
inline constexpr double kLyricPoints = 36.0;

// What the lyric screen shows, for the dump and the tests.
struct LyricShown {
  std::string phase;         // "none", "title", "waiting", "singing", "ended"
  std::string upper, lower;  // the rows' texts (title and singer on the title card)
  int current_line = -1;
  std::string current_text, next_text;
  double wipe = 0;  // of the current line in characters, 0..1
};

class LyricDisplay {
 public:
  LyricDisplay();
  ~LyricDisplay();
  LyricDisplay(const LyricDisplay&) = delete;
  LyricDisplay& operator=(const LyricDisplay&) = delete;

  // Shows the lyric timeline of `song` (read by the caller). Title and singer stand in when
  // the file names none (set_names).
  void open(const std::filesystem::path& song, std::unique_ptr<lyrics::LyricTimeline> timeline);
  void set_names(const std::string& title, const std::string& singer);
  // The display shows `song` now.
  bool showing(const std::filesystem::path& song) const { return active() && !song.empty() && song == path_; }
  void close();
  bool active() const { return timeline_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }
  std::size_t line_count() const;

  // The captions to draw at `position` in `area` (logical pixels), back to front.
  std::vector<CaptionDraw> captions(double position, const Rect& area);
  // Changes whenever the captions at `position` would look different (the wipe in steps of
  // half a pixel at most), so a frame is drawn only when the lyric screen moves.
  std::uint64_t signature(double position) const;
  // True while a wipe is moving at `position`: the screen needs frames even without input.
  bool animating(double position) const;

  LyricShown shown_at(double position) const;
  // What the last captions() call drew.
  const LyricShown& last_shown() const { return last_; }

 private:
  void place_row(Caption& c, const std::string& text, int row, const Rect& area);
  double width_share(const Caption& c, const std::string& text, double char_wipe) const;

  std::filesystem::path path_;
  std::unique_ptr<lyrics::LyricTimeline> timeline_;
  std::string title_, singer_;
  Caption rows_[2];
  LyricShown last_;
};

}  // namespace vocari::osd
