#pragma once
// The status line: bracketed messages on LblTitle that hide themselves, the marquee and the
// flashing prompt.
#include <string>

namespace vocari {
class Form1;
}

namespace vocari::osd {

class StatusLine {
 public:
  explicit StatusLine(Form1& form);
  // Wires the timers' ticks; called once the form's timers exist.
  void attach();

  // Makes LblTitle visible with `text` and enables the hide timer.
  void ShowMessage(const std::string& text);

  void Timer2keycode_Timer();
  void TmrLabelSong_Timer();
  void TmrFlashWord_Timer();

  // The marquee step: the caption without its first two characters, followed by them.
  // Captions of fewer than three characters stay as they are.
  static std::string rotated(const std::string& caption);

 private:
  Form1& f_;
};

}  // namespace vocari::osd
