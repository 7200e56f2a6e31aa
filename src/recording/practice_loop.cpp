#include "recording/practice_loop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/form1.h"
#include "effects/effects.h"

namespace vocari::recording {

PracticeLoop::PracticeLoop(Form1& form, MediaGraph& media) : f_(form), media_(media) {}

void PracticeLoop::attach() {
  f_.input.operations.wire(input::Op::Slow, [this] { Slow(); });
  f_.Timer2.set_Interval(kIdleIntervalMs);
  f_.Timer2.on_tick([this] { Timer2_Timer(); });
}

void PracticeLoop::Slow() {
  if (!f_.effects.SongQueued() || f_.effects.PlayingKar()) return;
  f_.Timer2.set_Enabled(true);
  f_.LblTitle.set_Visible(true);
  const int step = PracticeStep++;
  if (step == 0) {
    f_.Check2 = false;
    LoopStart = media_.CurrentPosition();
    f_.LblTitle.set_Caption("【練唱起點】");
  } else if (step == 1) {
    media_.Pause();
    LoopEnd = media_.CurrentPosition() + 1;
    LoopLength = LoopEnd - LoopStart;
    f_.LblTitle.set_Caption("【練唱終點】");
    f_.Check2 = true;
    // Any length is kept whole: the timer takes intervals past 65.535 s. A loop that ends
    // before it starts (the song was moved back in between) still ticks no faster than 1 ms.
    f_.Timer2.set_Interval(std::max(1, static_cast<int>(std::floor(LoopLength * 1000))));
  } else {
    f_.Check2 = false;
    f_.ShowMessage("【練唱:關閉】");
    f_.Timer2.set_Enabled(false);
    f_.Timer2.set_Interval(kIdleIntervalMs);
    LoopLength = 0;
    PracticeStep = 0;
  }
}

void PracticeLoop::Timer2_Timer() {
  if (!f_.Check2) return;
  // From the end point back by the length, as a relative move from there would land.
  media_.SetCurrentPosition(LoopEnd);
  seek_within_song(LoopEnd - LoopLength);
  media_.Run();
  f_.LblTitle.set_Visible(true);
  f_.LblTitle.set_Caption("【練唱進行... 長度: " + std::to_string(static_cast<long>(std::floor(LoopLength))) + " 秒】");
}

void PracticeLoop::SeekRelative(double delta) {
  if (!media_.is_open()) return;
  seek_within_song(media_.CurrentPosition() + delta);
}

void PracticeLoop::seek_within_song(double target) {
  if (target < 0)
    media_.SetCurrentPosition(0);
  else if (target > media_.Duration())
    media_.SetCurrentPosition(media_.Duration());
  else
    media_.SetCurrentPosition(target);
}

void PracticeLoop::PracticeOff() {
  f_.Check2 = false;
  PracticeStep = 0;
  f_.Timer2.set_Enabled(false);
}

}  // namespace vocari::recording
