#pragma once
// What the video area shows besides the song's own video: the lyric screen of an LRC or KAR
// song over a background picture, or the idle picture while no song is open.
// User-interface thread only.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "osd/lyric_display.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::playback {

class SongPicture {
 public:
  explicit SongPicture(Form1& form) : f_(form) {}

  // Puts the picture and the lyric rows into `frame` (call before the other captions: the rows
  // lie under every caption of the window).
  void compose(DrawList& frame);
  // Changes whenever compose() would draw something different.
  std::uint64_t signature();
  // True while a lyric wipe moves: frames are needed without any other change.
  bool animating();

  // For the state dump: the lyric rows at the song's position now, the idle picture and music.
  nlohmann::json dump();

  osd::LyricDisplay lyrics;
  std::string lyric_background;  // the picture under the lyric rows of the open song

 private:
  // Follows the open song; true when it is a lyric song. Also reads its position.
  bool follow(double& position);
  Form1& f_;
};

}  // namespace vocari::playback
