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

 private:
  Form1& f_;
};

}  // namespace vocari::osd
