/*
 * Collects song-number digits and acts on a complete number. xKeycode stops the display timers,
 * sets Form1's entry flags, restarts Timer2keycode and appends LblTitle's text to LblTitle2. Once
 * LblTitle2 holds exactly kDigits characters, it hands the number to process, which either runs a
 * service operation or searches the catalogue and queues the found record. Each outside call runs
 * through step, so a std::exception in one step skips only that step.
 */
#include "input/number_entry.h"

#include <exception>

#include "app/form1.h"
#include "queue/reservation_queue.h"
#include "util/text_encoding.h"

namespace vocari::input {

NumberEntry::NumberEntry(Form1& form, Operations& operations) : f_(form), ops_(operations) {}

template <typename Step>
void NumberEntry::step(Step&& s) {
  try {
    // Exceptions not derived from std::exception still propagate.
    s();
  } catch (const std::exception&) {
    // Number entry passes over a failing step and goes on with the next.
  }
}

void NumberEntry::xKeycode() {
  bool has_songs = false;
  step([&] { has_songs = f_.catalogue.Data2HasRows(); });
  // A failing row check leaves has_songs false, so no digit is taken.
  if (!has_songs || f_.Check2) return;

  f_.TmrLabelSong.set_Enabled(false);
  f_.Timer3.set_Enabled(false);
  f_.TmrFlashWord.set_Enabled(false);
  if (f_.CaptionGoodBye.Visible()) f_.CaptionGoodBye.set_Visible(false);

  f_.InsertAllowed = true;
  f_.SkipVideoAttach = true;
  f_.LblTitle2.set_Left(f_.LblTitle.Left());
  f_.EnterBlocked = true;
  f_.RandomPlaying = false;
  f_.PlayFlag = 1;

  // An unfinished number disappears this long after its last digit.
  f_.Timer2keycode.set_Enabled(false);
  f_.Timer2keycode.set_Interval(kHideMs);
  f_.Timer2keycode.set_Enabled(true);

  f_.LblTitle.set_Visible(false);
  f_.LblTitle2.set_Caption(f_.LblTitle2.text() + f_.LblTitle.text());
  // Events run here can call xKeycode again for later digits, which is why the number is read
  // afterwards.
  f_.DoEvents();

  // Digits that arrived while events ran may have changed the entry; read it again.
  const std::string number = f_.LblTitle2.text();
  // Counts characters, not bytes; any count other than five returns without acting and leaves
  // LblTitle2 as it is.
  if (text::count_chars(number) != kDigits) return;
  process(number);
}

void NumberEntry::process(const std::string& number) {
  const bool queue_empty = queue::SongSum(f_.TxtSongSum) <= 0;
  if (queue_empty) {
    f_.Timer3.set_Enabled(false);
    step([&] { f_.idle.StopIdleVideo(); });
    step([&] { f_.idle.StopMidi(); });
  }
  f_.catalogue.TxtSongCode = number;

  if (!queue_empty) {
    // Service codes apply only while the queue holds a song; with an empty queue "00000" is
    // searched like any other number.
    if (const auto service = service_operation(number)) {
      f_.LblTitle2.set_Caption("");
      step([&] { ops_.call(*service); });
      f_.Timer2keycode.set_Enabled(true);
      return;
    }
  }

  step([&] { f_.catalogue.CmdSearchKey_Click(); });
  // On a failed search the number stays in LblTitle2 and only the not-found flag is reset.
  if (f_.catalogue.TxtSongCode.empty() || f_.SongNotFound) {
    f_.SongNotFound = false;
    return;
  }
  bool queued = false;
  step([&] { queued = f_.queue.AppendCurrentRecord(); });
  if (!queued) return;
  f_.LblTitle2.set_Caption("");
  f_.SongNotFound = false;
  step([&] { f_.window_mode.FullScreen(); });
}

}  // namespace vocari::input
