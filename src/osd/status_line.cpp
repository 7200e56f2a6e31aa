#include "osd/status_line.h"

#include "app/form1.h"

namespace vocari::osd {

StatusLine::StatusLine(Form1& form) : f_(form) {}

void StatusLine::attach() {
  f_.Timer2keycode.on_tick([this] { Timer2keycode_Timer(); });
  f_.TmrLabelSong.on_tick([this] { TmrLabelSong_Timer(); });
  f_.TmrFlashWord.on_tick([this] { TmrFlashWord_Timer(); });
}

void StatusLine::ShowMessage(const std::string& text) {
  f_.LblTitle.set_Visible(true);
  f_.LblTitle.set_Caption(text);
  f_.Timer2keycode.set_Enabled(true);
}

void StatusLine::Timer2keycode_Timer() {
  f_.Timer2keycode.set_Enabled(false);
  if (f_.CaptionPaPaHand.Visible()) f_.CaptionPaPaHand.set_Visible(false);
  f_.QueueShown = false;
  if (f_.LblTitle.text() == f_.settings.WelcomeText) {
    f_.LblTitle2.set_Caption("");
  } else {
    f_.LblTitle.set_Caption("");
    f_.LblTitle2.set_Caption("");
  }
  f_.LblTitle3.set_Visible(false);
}

void StatusLine::TmrLabelSong_Timer() {
  // The marquee is built with the rest of the on-screen display.
}

void StatusLine::TmrFlashWord_Timer() {
  // The flashing prompt is built with the rest of the on-screen display.
}

}  // namespace vocari::osd
