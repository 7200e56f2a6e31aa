#pragma once
// The practice loop: the first press marks where a passage starts, the second where it ends
// (the song then stands paused for one loop length), and from then on the song jumps back to
// the start point every loop length until the third press. User-interface thread.
#include <cstdint>

#include "platform/media_graph.h"

namespace vocari {
class Form1;
}

namespace vocari::recording {

class PracticeLoop {
 public:
  // Timer2's interval while no loop runs. Its tick does nothing then, so it need not wake
  // the loop every millisecond.
  static constexpr int kIdleIntervalMs = 1000;

  PracticeLoop(Form1& form, MediaGraph& media);

  // Wires the practice key and Timer2.
  void attach();

  int16_t PracticeStep = 0;  // 0 no point set, 1 start point set, 2 loop running
  double LoopStart = 0;      // seconds
  double LoopEnd = 0;
  double LoopLength = 0;

  // F3, the popup item and the keypad's "練唱" button.
  void Slow();
  void Timer2_Timer();
  // Moves the position by `delta` seconds, kept within the song.
  void SeekRelative(double delta);
  // KeyNormal: back to no point set.
  void PracticeOff();

 private:
  void seek_within_song(double target);
  Form1& f_;
  MediaGraph& media_;
};

}  // namespace vocari::recording
