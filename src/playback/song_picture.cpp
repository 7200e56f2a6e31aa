/*
 * Decides what the video area draws besides the song's own video. While the open media has a
 * readable lyric timeline, it draws the lyric rows over a lyric background picture; while no media
 * is open, it draws the idle picture. Every public method first calls follow(). follow reads the
 * path from the media status and opens or closes the lyric display to match, so compose,
 * signature, animating and dump all work from the same state. signature hashes the same inputs
 * compose draws from, so an unchanged hash means an unchanged frame.
 */
#include "playback/song_picture.h"

#include <functional>

#include "app/form1.h"
#include "playback/lyrics/lyric_timeline.h"

namespace vocari::playback {
namespace {
// Folds v into h using a fixed odd constant and two shifts of h. The result depends on the order
// of the calls, so a 0 and a 1 flag give different hashes.
void mix(std::uint64_t& h, std::uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2); }
}  // namespace

bool SongPicture::follow(double& position) {
  // Cleared first, so a caller always gets 0 when the result is false.
  position = 0;
  // The song the graph plays: CurrentSongPath names the next song once the end-of-song watch
  // has run, so it cannot tell.
  const std::string song = f_.platform.media.is_open() ? f_.platform.media.status().path : std::string();
  // An empty path means no media is open. Closing the display and clearing the background makes
  // the next song open afresh.
  if (song.empty()) {
    if (lyrics.active()) lyrics.close();
    lyric_background.clear();
    return false;
  }
  const auto& singers = f_.queue.LstSinger;
  // The singer shown is the first entry of the queue's singer column, or empty while the queue is
  // empty.
  const std::string singer = singers.empty() ? std::string() : singers.front();
  lyrics.set_names(f_.CurrentSongName, singer);
  // When the display already shows this path, the timeline file is not read again. This keeps
  // per-frame calls cheap.
  const bool was = lyrics.showing(song);
  if (!was) {
    auto timeline = lyrics::ReadLyricTimeline(song);
    // No readable timeline means this is not a lyric song. Lyrics left over from the previous song
    // are closed, so they do not show over this one.
    if (!timeline) {
      if (lyrics.active()) lyrics.close();
      lyric_background.clear();
      return false;
    }
    lyrics.open(song, std::move(timeline));
  }
  // The background is fetched only when the song is newly opened, so it stays fixed for the whole
  // song.
  if (!was) lyric_background = f_.idle.LyricBackground();
  position = f_.platform.media.CurrentPosition();
  return true;
}

void SongPicture::compose(DrawList& frame) {
  f_.idle.compose_overlay(frame);
  double position = 0;
  // follow runs after the idle overlay is composed, so a lyric song replaces the picture while the
  // overlay stays.
  if (follow(position)) {
    frame.picture = lyric_background;
    frame.picture_area = f_.Picture1;
    // Black under the rows when there is no picture, so no visualisation shows through.
    if (frame.picture.empty()) frame.background = 0;
    auto rows = lyrics.captions(position, f_.Picture1);
    // The rows are inserted at the front of the caption list, so they are drawn first and lie
    // under every caption already added.
    frame.captions.insert(frame.captions.begin(), rows.begin(), rows.end());
    return;
  }
  // When media is open but it is not a lyric song, the picture is left untouched.
  if (!f_.platform.media.is_open()) {
    frame.picture = f_.idle.picture();
    frame.picture_area = f_.idle.picture_area();
  }
}

std::uint64_t SongPicture::signature() {
  double position = 0;
  // The idle picture counts only while no media is open, which matches compose's last branch;
  // otherwise an empty string is hashed.
  std::uint64_t h = std::hash<std::string>{}(f_.platform.media.is_open() ? std::string() : f_.idle.picture());
  mix(h, f_.idle.background_video_visible && f_.platform.idle_video.is_open() ? 1 : 0);
  if (follow(position)) {
    mix(h, std::hash<std::string>{}(lyric_background));
    // The lyric display's own signature at the current position moves as rows change or a wipe
    // advances.
    mix(h, lyrics.signature(position));
  }
  return h;
}

bool SongPicture::animating() {
  double position = 0;
  // follow runs here too, so asking whether to animate can open or close the lyric display.
  return follow(position) && lyrics.animating(position);
}

nlohmann::json SongPicture::dump() {
  double position = 0;
  const bool lyric = follow(position);
  // A default LyricShown fills the fields when no lyric song is open, so the dump always has the
  // same keys.
  const osd::LyricShown s = lyric ? lyrics.shown_at(position) : osd::LyricShown{};
  nlohmann::json j;
  // open, file and lines come from the display itself and are reported even when follow returned
  // false.
  j["lyrics"] = {{"open", lyrics.active()},
                 {"file", lyrics.path().string()},
                 {"lines", lyrics.line_count()},
                 {"phase", s.phase},
                 {"upper", s.upper},
                 {"lower", s.lower},
                 {"current_line", s.current_line},
                 {"current_text", s.current_text},
                 {"next_text", s.next_text},
                 {"wipe", s.wipe},
                 {"position", position},
                 {"background", lyric_background}};
  const playback::IdleMedia& idle = f_.idle;
  j["idle"] = {
      {"picture", idle.picture()},
      {"picture_area", {idle.picture_area().x, idle.picture_area().y, idle.picture_area().w, idle.picture_area().h}},
      {"picture_box", {idle.picture_box().w, idle.picture_box().h}},
      {"IdleMediaFile", idle.IdleMediaFile},
      {"ShowLogoFirst", idle.ShowLogoFirst},
      {"MidiPaused", idle.MidiPaused},
      {"zoom", {idle.zoom.zoom, idle.zoom.extra}},
      {"midi_file", f_.platform.midi.segment().string()},
      {"performance_open", f_.platform.midi.performance_open()},
      {"midi_playing", f_.platform.midi.is_playing()},
      {"midi_volume", f_.platform.midi.master_volume()},
      {"midi_problem", f_.platform.midi.problem()},
      {"background_video", idle.background_video},
      {"background_video_visible", idle.background_video_visible},
      {"background_video_window",
       {idle.video_window.left, idle.video_window.top, idle.video_window.width, idle.video_window.height}},
      {"background_video_player", f_.platform.idle_video.status().state}};
  return j;
}

}  // namespace vocari::playback
