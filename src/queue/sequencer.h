#pragma once
// Moving through the reservation queue: starting the first song, the end-of-song watch with its
// announcements and applause, the next song, repeat, and the end of the queue (random play or
// the end screen). User-interface thread only.
#include <string>

namespace vocari {
class Form1;
}
namespace vocari::osd {
class Caption;
}

namespace vocari::queue {

class Sequencer {
 public:
  explicit Sequencer(Form1& form) : f_(form) {}
  // Wires Timer1keycode, TmrTitle and the operations plsNext, KeyDelSong, RepeatSong, AutoPressPlay.
  void attach();

  // 100 ms: starts entry 0 when it is the only song.
  void Timer1keycode_Timer();
  // Loads and plays the selected path.
  void AutoPressPlay();
  // The next-song action (and the end of a song seen by the time texts or the stream).
  void KeyDelSong();
  // Drops entry 0 and plays the next one, or hands over to random play, or ends the queue.
  void plsNext();
  // 1 s: announcements, applause and the end of lyric songs.
  void TmrTitle_Timer();
  // Plays the current song again from the top.
  void RepeatSong();

  // The path AutoPressPlay loads (the selected entry of LstSongPath).
  std::string selected_path;
  // How many times plsNext has run: a load during which it changed has moved the queue on.
  unsigned plsNext_calls() const { return plsNext_calls_; }

 private:
  void end_of_queue();
  void centre(osd::Caption& caption);
  Form1& f_;
  unsigned plsNext_calls_ = 0;
};

}  // namespace vocari::queue
