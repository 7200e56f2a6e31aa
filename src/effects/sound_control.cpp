/*
 * Turns the sound keys into effect settings. Each key handler checks the effect guard, flips or
 * steps its state field, sets the form's slider, shows a status message and calls the matching
 * Apply method. The Apply method reads the slider or the settings and writes the chain's effect,
 * and returns without doing anything when that chain position has no handle, so with no song open
 * nothing is written. Most handlers re-arm Timer2keycode at the end; SoundOK re-arms it before its
 * guard check.
 */
#include "effects/sound_control.h"

#include <string>

#include "app/form1.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/effects.h"

namespace vocari::effects {

SoundControl::SoundControl(Form1& form, Effects& effects) : f_(form), e_(effects) {}

// The tempo effect holds the rate; the media player plays the whole graph at it (picture, lyrics
// and positions follow) while the chain keeps the key.
void SoundControl::ApplyTempo() {
  const int v = f_.sldTempo.Value;
  auto* tempo = e_.effect<dsp::TempoChange>(EffectChain::kTempo);
  if (!tempo) return;
  tempo->Tempo(v);
  if (f_.sldTempo.Value < 0) f_.sldTempo.set(0);
  if (f_.sldTempo.Value > 2000) f_.sldTempo.set(2000);
  // The effect is bypassed only at exactly 1000, the normal speed.
  tempo->Enabled(f_.sldTempo.Value != 1000);
  // The rate reaches the player only when the callback is set; the tempo effect is updated either
  // way.
  if (e_.SetPlaybackRate) e_.SetPlaybackRate(tempo->playback_rate());
}

void SoundControl::speed_step(int direction) {
  if (e_.EffectGuardBlocks()) return;
  const int speed = f_.settings.startSpeed;
  // The slider stops five speed steps away from 1000: with startSpeed 50 the limit is 1250 when
  // going faster and 750 when going slower.
  const int limit = 1000 + direction * 5 * speed;
  TempoStep = static_cast<int16_t>(TempoStep + direction * 20);
  // Multiplying by direction lets one test serve both ways: a sixth step (TempoStep 120 or −120)
  // snaps the step to ±100 and the slider to the limit.
  if (TempoStep * direction > 100) {
    TempoStep = static_cast<int16_t>(direction * 100);
    f_.sldTempo.set(limit);
  } else {
    f_.sldTempo.set(f_.sldTempo.Value + direction * speed);
    // Example: with speed 50, a slider at 1230 going faster would reach 1280, which is at least
    // 1250, so it is set to 1250.
    if (f_.sldTempo.Value * direction >= limit * direction) f_.sldTempo.set(limit);
  }
  f_.ShowMessage(TempoStep > 0 ? "【速度】 +" + std::to_string(TempoStep) : "【速度】 " + std::to_string(TempoStep));
  // A step back to 0 goes through NormalSpeed, which sets the slider to exactly 1000 and shows the
  // normal-speed message.
  if (TempoStep != 0)
    ApplyTempo();
  else
    NormalSpeed();
  f_.Timer2keycode.set_Enabled(true);
}

void SoundControl::SlowSpeed() { speed_step(-1); }
void SoundControl::FastSpeed() { speed_step(+1); }

void SoundControl::NormalSpeed() {
  if (e_.EffectGuardBlocks()) return;
  f_.ShowMessage("【正常速度】");
  TempoOff();
}

void SoundControl::TempoOff() {
  // This has no guard of its own, so ResetTempo and the song preset can use it even when nothing
  // is queued.
  TempoStep = 0;
  f_.sldTempo.set(1000);
  ApplyTempo();
}

void SoundControl::ChangeEcho() {
  if (e_.EffectGuardBlocks()) return;
  EchoToggle = !EchoToggle;
  f_.ShowMessage(EchoToggle ? "【啟動 ECHO】" : "【關閉 ECHO】");
  EchoOn = EchoToggle;
  ApplyEcho();
  f_.Timer2keycode.set_Enabled(true);
}

// Delay 150 ms, each repeat half the one before, 迴音強度 repeats, without their bass.
void SoundControl::ApplyEcho() {
  auto* echo = e_.effect<dsp::EchoDelay>(EffectChain::kEchoDelay);
  if (!echo) return;
  // Turning the echo off only disables the effect; its delay settings stay as last written.
  if (!EchoOn) {
    echo->Enabled(false);
    return;
  }
  echo->Enabled(true);
  echo->Delay(1500);
  echo->DelayAmp(5000);
  // EchoLevel is written again on every enable, so a changed setting takes effect at the next
  // ApplyEcho.
  echo->NumDelays(f_.settings.EchoLevel);
  echo->Highpass(true);
  f_.DoEvents();
}

void SoundControl::TrueBass() {
  if (e_.EffectGuardBlocks()) return;
  BassOn = !BassOn;
  int level = 0;
  const char* message = "【關閉重音】";
  if (BassOn) {
    // The balancer and plain stereo already lift the low end: a third of the boost then.
    level = f_.settings.BassLevel;
    // Example: BassLevel 300 with the balancer on gives 100; the integer division drops the
    // remainder, so 200 gives 66.
    if (BalancerOn || e_.channels.Stereo3DOn) level /= 3;
    message = "【啟動重音】 ";
  }
  // When off, level stays 0, and ApplyBass turns a 0 slider into a disabled effect.
  f_.SldTrueBass.set(level);
  f_.ShowMessage(message);
  ApplyBass();
  f_.Timer2keycode.set_Enabled(true);
}

void SoundControl::ApplyBass() {
  const int v = f_.SldTrueBass.Value;
  auto* bass = e_.effect<dsp::TrueBass>(EffectChain::kTrueBass);
  if (!bass) return;
  bass->Volume(0, v);
  bass->Volume(1, v);
  // A slider value of 0 bypasses the effect, so both BassOff and switching the bass off disable
  // it.
  bass->Enabled(v != 0);
}

void SoundControl::BassOff() {
  BassOn = false;
  f_.SldTrueBass.set(0);
  ApplyBass();
}

void SoundControl::ApplyTreble() {
  auto* treble = e_.effect<dsp::TrebleEnhancer>(EffectChain::kTrebleEnhancer);
  if (!treble) return;
  // The enhancer is enabled whatever value TrebleLevel has.
  treble->Enabled(true);
  treble->Volume(2, f_.settings.TrebleLevel);  // channel 2: every channel
  treble->Frequency(5);
  treble->Separate(true);
}

void SoundControl::ToggleVolume() {
  if (e_.EffectGuardBlocks() || f_.frmAVITestVisible) return;
  auto* amp = e_.effect<dsp::DynamicAmplify>(EffectChain::kDynamicAmplify);
  if (!amp) return;
  amp->Enabled(true);
  amp->AttackTime(1000);
  amp->ReleaseTime(1);
  // AmplifyOn is flipped only when a handle exists. Callers that want the amplifier on set
  // AmplifyOn false first and then call this, as KeyNormal and ApplySongPreset do.
  const bool was = AmplifyOn;
  AmplifyOn = !was;
  if (was) {
    amp->Enabled(false);
    f_.ShowMessage("【關閉擴大聲】");
  } else {
    amp->Enabled(true);
    // The ceiling is read from AmplifierLevel each time the amplifier is switched on.
    amp->MaxAmplification(f_.settings.AmplifierLevel);
    f_.ShowMessage("【啟動擴大聲】");
  }
  f_.Timer2keycode.set_Enabled(true);
}

void SoundControl::SoundOK() {
  // A non-zero BalancerSwitch disables this key completely, so even the timer is not re-armed.
  if (f_.settings.BalancerSwitch != 0 || f_.frmAVITestVisible) return;
  f_.Timer2keycode.set_Enabled(true);
  // The timer is re-armed even when the effect guard then blocks the key.
  if (e_.EffectGuardBlocks()) return;
  const bool was = BalancerOn;
  BalancerOn = !was;
  if (was) {
    // Switching the balancer off also disables dynamic amplification and clears AmplifyOn, so the
    // next ToggleVolume switches the amplifier on.
    if (dsp::Effect* amp = e_.chain.at(EffectChain::kDynamicAmplify)) amp->Enabled(false);
    if (dsp::Effect* comp = e_.chain.at(EffectChain::kCompressor)) comp->Enabled(false);
    f_.ShowMessage("【停止音量平衡】");
    AmplifyOn = false;
  } else {
    f_.ShowMessage("【啟動音量平衡】");
    if (dsp::Effect* comp = e_.chain.at(EffectChain::kCompressor)) comp->Enabled(true);
    ApplyBalancer();
  }
}

// Peaks above −音量平衡器 dB are pressed down 10:1 within 5 ms, let go over 10 ms; the band
// index adds its make-up gain in dB.
void SoundControl::ApplyBalancer() {
  // The switch is checked here as well because the song preset and the vocal-removal off path call
  // this directly, without SoundOK's test.
  if (f_.settings.BalancerSwitch != 0) return;
  auto* comp = e_.effect<dsp::Compressor>(EffectChain::kCompressor);
  if (!comp) return;
  comp->Enabled(true);
  comp->AttackTime(5.0f);
  comp->DecayTime(10.0f);
  // BalancerLevel is stored as a positive number and negated into the threshold: 20 gives −20 dB.
  comp->ThresholdDB(-static_cast<float>(f_.settings.BalancerLevel));
  comp->Ratio(10.0f);
  comp->GainDB(static_cast<float>(f_.settings.BalancerStep));
}

}  // namespace vocari::effects
