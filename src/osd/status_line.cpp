/*
 * Drives the status line from three form timers, with all state kept on the form `f_`.
 * `ShowMessage` puts text on LblTitle and starts Timer2keycode, whose tick clears the titles
 * again. TmrLabelSong scrolls LblTitle two characters per tick. TmrFlashWord either re-centres and
 * shows the goodbye caption or blinks the choose prompt. `attach` must run before any tick reaches
 * these handlers.
 */
#include "osd/status_line.h"

#include "app/form1.h"
#include "util/text_encoding.h"

namespace vocari::osd {

namespace {
constexpr const char* kAllSongsPlayed = "【 全部歌曲播完 】";
constexpr const char* kPleaseChoose = "..請點歌..";
constexpr int kMarqueeFallbackMs = 100;
}  // namespace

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
  // The welcome text stays on LblTitle; any other message is cleared along with the second title.
  if (f_.LblTitle.text() == f_.settings.WelcomeText) {
    f_.LblTitle2.set_Caption("");
  } else {
    f_.LblTitle.set_Caption("");
    f_.LblTitle2.set_Caption("");
  }
  f_.LblTitle3.set_Visible(false);
}

std::string StatusLine::rotated(const std::string& caption) {
  if (text::count_chars(caption) < 3) return caption;
  // `head.size()` is the byte length of the first two characters, so multi-byte characters move
  // whole; for example "abcde" becomes "cdeab".
  const std::string_view head = text::take_chars(caption, 2);
  return caption.substr(head.size()) + std::string(head);
}

void StatusLine::TmrLabelSong_Timer() {
  f_.LblTitle.set_Visible(true);
  // A speed of zero or less would stop the timer and freeze the line half-way.
  const int speed = f_.settings.MarqueeSpeed > 0 ? f_.settings.MarqueeSpeed : kMarqueeFallbackMs;
  // The interval is reapplied only when it differs, so a changed MarqueeSpeed takes effect on the
  // next tick.
  if (f_.TmrLabelSong.Interval() != speed) f_.TmrLabelSong.set_Interval(speed);
  // Once LblTitle shows kAllSongsPlayed and RandomOff is nonzero, the welcome text replaces it
  // instead of scrolling.
  if (f_.LblTitle.text() == kAllSongsPlayed && f_.settings.RandomOff != 0) {
    f_.LblTitle.set_Caption(f_.settings.WelcomeText);
    return;
  }
  // While the line scrolls, the hide timer is stopped so Timer2keycode does not blank the moving
  // caption.
  f_.Timer2keycode.set_Enabled(false);
  f_.LblTitle.set_Caption(rotated(f_.LblTitle.text()));
  f_.LblTitle3.set_Visible(false);
  f_.DoEvents();
}

void StatusLine::TmrFlashWord_Timer() {
  if (f_.GoodByeFlash) {
    f_.CaptionGoodBye.set_Visible(false);
    f_.WaitSeconds(1);
    f_.CaptionGoodBye.set_Caption(f_.settings.GoodByeText);
    // sWidth and sHigh are pixels and the caption is measured in twips; for example, 800 px is
    // 12000 twips, so a caption 3000 twips wide is placed at x 4500.
    const int form_w = f_.settings.sWidth * kTwipsPerPixel, form_h = f_.settings.sHigh * kTwipsPerPixel;
    f_.CaptionGoodBye.move((form_w - f_.CaptionGoodBye.Width()) / 2, (form_h - f_.CaptionGoodBye.Height()) / 2);
    f_.CaptionGoodBye.set_Visible(true);
    f_.WaitSeconds(1);
  } else {
    // The prompt shows for half a second and is then blanked, which makes it blink from tick to
    // tick.
    f_.CaptionStartWord.set_Caption(kPleaseChoose);
    f_.WaitSeconds(0.5);
    f_.CaptionStartWord.set_Caption("");
    f_.CaptionStartWord.set_Visible(true);
    // The next tick is one full interval after the prompt went off, not at once.
    if (f_.TmrFlashWord.Enabled()) {
      f_.TmrFlashWord.set_Enabled(false);
      f_.TmrFlashWord.set_Enabled(true);
    }
  }
  f_.DoEvents();
}

}  // namespace vocari::osd
