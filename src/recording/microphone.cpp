/*
 * Toggles microphone sing-along and, while it is on, routes the song's channels by the microphone
 * level. MICSong flips MicSingAlongOn and starts or stops wave input and TmrMic together. Each
 * TmrMic tick reads a new peak through ReadInputLevel. Above MicThreshold, both outputs take the
 * accompaniment channel; otherwise they take the vocal channel. compared_window_ makes each
 * measurement window count once.
 */
#include "recording/microphone.h"

#include <exception>

#include "app/form1.h"
#include "effects/dsp/mix_effects.h"
#include "effects/effects.h"

namespace vocari::recording {

namespace {
constexpr int kTrapped = 5;
}

Microphone::Microphone(Form1& form, WaveIn& input) : f_(form), input_(input) {}

void Microphone::attach() {
  f_.input.operations.wire(input::Op::MICSong, [this] { MICSong(); });
  f_.TmrMic.set_Interval(kTickMs);
  f_.TmrMic.on_tick([this] { TmrMic_Timer(); });
}

void Microphone::MICSong() {
  auto& e = f_.effects;
  // No queued song, or a KAR song playing: the switch does nothing.
  if (!e.SongQueued() || e.PlayingKar()) return;
  if (!f_.settings.ContinueSingingEnabled) {
    f_.ShowMessage("【定義檔接唱: 關閉】");
    return;
  }
  const bool was = MicSingAlongOn;
  MicSingAlongOn = !MicSingAlongOn;
  if (was) {
    f_.LblTitle3.set_Caption("");
    f_.LblTitle3.set_Visible(false);
    f_.ShowMessage("【關閉接唱】");
    f_.Check4 = false;
    StopInput();
    f_.TmrMic.set_Enabled(false);
  } else {
    e.channels.ChannelToggle = true;
    e.channels.ChangeSong();
    f_.Check4 = true;
    f_.ShowMessage("【啟動接唱】");
    StartInput();
    f_.TmrMic.set_Enabled(true);
  }
  f_.Timer2keycode.set_Enabled(true);
}

bool Microphone::StartInput() {
  // Only windows measured from now on count.
  compared_window_ = input_.level().window;
  return input_.Start();
}

int Microphone::StopInput() {
  input_.Stop();
  return 0;
}

int Microphone::ReadInputLevel() {
  // -1 means there is nothing new: input is stopped or the window has not advanced. The tick then
  // changes nothing.
  if (!input_.running()) return -1;
  const InputLevel level = input_.level();
  if (level.window == compared_window_) return -1;
  compared_window_ = level.window;
  return level.peak;
}

void Microphone::TmrMic_Timer() {
  try {
    auto* order = f_.effects.effect<dsp::ChannelOrder>(effects::EffectChain::kChannelOrder);
    if (!f_.Check4 || !order) return;
    const int level = ReadInputLevel();
    if (level < 0) return;
    TxTMicVolume = std::to_string(level);
    order->Enabled(true);
    f_.LblTitle3.set_Visible(true);
    // The song's channel text names the accompaniment's channel; the vocal is on the other.
    const int accompaniment = f_.effects.SongChannel() == "右" ? 1 : 0;
    const bool singing = level > f_.settings.MicThreshold;
    routed_source_ = singing ? accompaniment : 1 - accompaniment;
    route_ = singing ? "accompaniment" : "vocal";
    // The routing's weights ramp, so a switch does not click.
    order->Order(0, routed_source_);
    order->Order(1, routed_source_);
    f_.LblTitle3.set_Caption((singing ? "【自己接唱" : "【歌星接唱") + TxTMicVolume + "】");
  } catch (const std::exception& e) {
    f_.errors.raise(kTrapped, e.what());
    f_.LogError("TmrMic_Timer");
  }
}

}  // namespace vocari::recording
