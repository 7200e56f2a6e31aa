#pragma once
// Automatic sing-along: while the singer on the microphone is loud enough the accompaniment
// plays on both speakers, and when the singer stops the recorded artist's vocal takes over.
// The input measures its level on its own thread; the tick here only compares the newest
// window with the threshold, so the user-interface thread never waits for the microphone.
// User-interface thread.
#include <cstdint>
#include <string>

#include "platform/wave_in.h"

namespace vocari {
class Form1;
}

namespace vocari::recording {

class Microphone {
 public:
  // How often TmrMic looks for a new window of input (windows are half a second).
  static constexpr int kTickMs = 50;

  Microphone(Form1& form, WaveIn& input);

  // Wires the sing-along key and TmrMic.
  void attach();

  bool MicSingAlongOn = false;
  std::string TxTMicVolume;  // the last level as decimal text

  // Ctrl+U and the popup item: sing-along on or off.
  void MICSong();
  bool StartInput();
  // 0: stopped.
  int StopInput();
  // The level of a window not compared yet (0 ... 128), or -1 when no new window is complete
  // or the input is not running. Never waits.
  int ReadInputLevel();
  void TmrMic_Timer();

  // For the dump: the channel on both speakers by the last comparison (-1: none yet), and
  // what it carries ("accompaniment" or "vocal").
  int routed_source() const { return routed_source_; }
  const std::string& route() const { return route_; }

 private:
  Form1& f_;
  WaveIn& input_;
  std::uint64_t compared_window_ = 0;
  int routed_source_ = -1;
  std::string route_;
};

}  // namespace vocari::recording
