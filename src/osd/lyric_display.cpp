/*
 * Turns a lyric timeline's view at a song position into two styled caption rows. Each query calls
 * timeline_->At(position) afresh, so results depend only on the position passed in. shown_at maps
 * the view to texts; captions() stores that in last_ and then sizes, places and wipes each row,
 * and place_row reads last_.phase, so last_ must be set before it runs. signature hashes what
 * changes the picture so callers can skip unchanged frames, and animating reports a wipe that is
 * still moving. open and close reset the path, the timeline and the last shown state together.
 */
#include "osd/lyric_display.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "playback/lyrics/lyric_timeline.h"
#include "playback/lyrics/lyrics.h"

namespace vocari::osd {
namespace {

constexpr int kTw = kTwipsPerPixel;
// place_row adds this to a row's width and height so the shadow falls inside the caption's box.
constexpr int kShadow = 45;  // the drop shadow's offset, twips: kept inside the caption

const char* phase_name(lyrics::LyricPhase p) {
  switch (p) {
    case lyrics::LyricPhase::NoLyrics: return "none";
    case lyrics::LyricPhase::TitleCard: return "title";
    case lyrics::LyricPhase::Waiting: return "waiting";
    case lyrics::LyricPhase::Singing: return "singing";
    case lyrics::LyricPhase::Ended: return "ended";
  }
  return "none";
}

// Folds v into h with shifts and an odd constant, so the same values mixed in a different order
// give a different hash.
void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); }

// The characters of `text` before character `n`, as bytes.
std::string prefix_chars(const std::string& text, std::size_t n) {
  // Counts lead bytes and steps over UTF-8 continuation bytes (10xxxxxx); for example, "aéb" with
  // n = 2 gives "aé", three bytes, and an n past the end gives the whole text.
  std::size_t i = 0, count = 0;
  while (i < text.size() && count < n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return text.substr(0, i);
}

}  // namespace

LyricDisplay::LyricDisplay() : rows_{Caption("LyricRow1", ""), Caption("LyricRow2", "")} {
  for (Caption& c : rows_) {
    c.set_Font(kLyricFont, kLyricPoints, true);
    c.set_CaptionINColor(kLyricInColor);
    c.set_CaptionOUTColor(kLyricOutColor);
    c.set_AutoSize(true);
  }
}

LyricDisplay::~LyricDisplay() = default;

// Returns 0 while no timeline is open.
std::size_t LyricDisplay::line_count() const { return timeline_ ? timeline_->document().lines.size() : 0; }

void LyricDisplay::close() {
  timeline_.reset();
  path_.clear();
  last_ = {};
}

void LyricDisplay::set_names(const std::string& title, const std::string& singer) {
  title_ = title;
  singer_ = singer;
}

void LyricDisplay::open(const std::filesystem::path& song, std::unique_ptr<lyrics::LyricTimeline> timeline) {
  // Closing first clears last_ too, so last_shown() never reports the previous song.
  close();
  path_ = song;
  timeline_ = std::move(timeline);
}

LyricShown LyricDisplay::shown_at(double position) const {
  LyricShown s;
  if (!timeline_) return s;
  const lyrics::LyricView v = timeline_->At(position);
  s.phase = phase_name(v.phase);
  s.current_line = v.current_line;
  s.current_text = std::string(v.current_text);
  s.next_text = std::string(v.next_text);
  s.wipe = v.wipe;
  // Title card and no-lyrics phases fall back to the names from set_names when the file gives
  // none.
  if (v.phase == lyrics::LyricPhase::TitleCard || v.phase == lyrics::LyricPhase::NoLyrics) {
    s.upper = v.title.empty() ? title_ : std::string(v.title);
    s.lower = v.artist.empty() ? singer_ : std::string(v.artist);
  } else {
    s.upper = std::string(v.rows[0].text);
    s.lower = std::string(v.rows[1].text);
  }
  return s;
}

std::uint64_t LyricDisplay::signature(double position) const {
  if (!timeline_) return 0;
  const lyrics::LyricView v = timeline_->At(position);
  // The +1 keeps the start value from being 0, the value returned with no timeline, and turns a
  // line of -1 into 0.
  std::uint64_t h = static_cast<std::uint64_t>(v.phase) + 1;
  mix(h, static_cast<std::uint64_t>(v.rows[0].line + 1));
  mix(h, static_cast<std::uint64_t>(v.rows[1].line + 1));
  // 1/1024 of a line is under half a pixel on any line that fits the screen.
  mix(h, static_cast<std::uint64_t>(std::lround(v.wipe * 1024)));
  return h;
}

bool LyricDisplay::animating(double position) const {
  if (!timeline_) return false;
  const lyrics::LyricView v = timeline_->At(position);
  // A wipe at 1.0 or any phase other than singing means nothing moves.
  return v.phase == lyrics::LyricPhase::Singing && v.wipe < 1.0;
}

void LyricDisplay::place_row(Caption& c, const std::string& text, int row, const Rect& area) {
  // The size scales with the area: a 1000-pixel-wide area gives 45 points, a 400-pixel one 18;
  // room is 92% of the width, in twips.
  const double base = kLyricPoints * std::max(1, area.w) / 800.0;
  const int room = area.w * kTw * 92 / 100;
  // The row is refitted when its text changes, or when its font is larger than the base for the
  // current area.
  if (text != c.text() || c.FontSize() > base) {
    // Largest size up to `base` at which the line fits the area's width.
    double pt = base;
    CaptionDraw probe = c.draw();
    probe.font_size = pt;
    int w = 0, h = 0;
    measure_twips(c.measurer(), probe, text, w, h);
    if (w > room && w > 0) pt = std::max(8.0, std::floor(pt * room / w));
    c.set_FontSize(pt);
    c.set_Caption(text);
    // The caption's size after set_Caption gets the shadow offset added.
    c.set_Width(c.Width() + kShadow);
    c.set_Height(c.Height() + kShadow);
  }
  // Title card rows are centred at 36% and 54% of the height; lyric rows sit at 62% and 80%, the
  // first starting at 4% of the width and the second ending at 96%.
  const bool title_card = last_.phase == "title" || last_.phase == "none";
  const int left_px = area.x * kTw, width = area.w * kTw, height = area.h * kTw;
  int left = 0;
  if (title_card)
    left = left_px + (width - c.Width()) / 2;
  else if (row == 0)
    left = left_px + width * 4 / 100;
  else
    left = left_px + width * 96 / 100 - c.Width();
  const int top = area.y * kTw + (title_card ? (row == 0 ? height * 36 / 100 : height * 54 / 100)
                                             : (row == 0 ? height * 62 / 100 : height * 80 / 100));
  // Clamped so a caption wider than the area starts at the area's left edge.
  c.move(std::max(left_px, left), top);
}

double LyricDisplay::width_share(const Caption& c, const std::string& text, double char_wipe) const {
  // Converts a wipe counted in characters into a share of the drawn width, because characters
  // differ in width.
  if (char_wipe <= 0) return 0;
  if (char_wipe >= 1) return 1;
  const std::size_t n = lyrics::CharCount(text);
  if (n == 0) return 0;
  const double at = char_wipe * static_cast<double>(n);
  const auto whole = static_cast<std::size_t>(at);
  int full = 0, before = 0, through = 0, h = 0;
  measure_twips(c.measurer(), c.draw(), text, full, h);
  // With no measured width the character share is used as it is.
  if (full <= 0) return char_wipe;
  measure_twips(c.measurer(), c.draw(), prefix_chars(text, whole), before, h);
  measure_twips(c.measurer(), c.draw(), prefix_chars(text, whole + 1), through, h);
  // For example, with 4 characters and a wipe of 0.6, at = 2.4: the result is the width of the
  // first two characters plus 0.4 of the third, divided by the full width.
  const double w = before + (at - static_cast<double>(whole)) * (through - before);
  return std::clamp(w / full, 0.0, 1.0);
}

std::vector<CaptionDraw> LyricDisplay::captions(double position, const Rect& area) {
  std::vector<CaptionDraw> out;
  if (!timeline_) return out;
  last_ = shown_at(position);
  // At is asked again because shown_at keeps no row line numbers; the same position gives the same
  // view.
  const lyrics::LyricView v = timeline_->At(position);
  const std::string texts[2] = {last_.upper, last_.lower};
  for (int r = 0; r < 2; ++r) {
    // An empty text skips its row, which keeps its earlier caption and is not drawn.
    if (texts[r].empty()) continue;
    Caption& c = rows_[r];
    place_row(c, texts[r], r, area);
    CaptionDraw d = c.draw();
    // The row being sung wipes; the waiting row shows its unsung colours.
    if (v.phase == lyrics::LyricPhase::Singing && v.rows[r].line == v.current_line) {
      d.wipe = width_share(c, texts[r], v.rows[r].wipe);
      d.wipe_in_color = kSungInColor;
      d.wipe_out_color = kSungOutColor;
    }
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace vocari::osd
