#include "effects/vocal_channels.h"

#include <string>

#include "app/form1.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/effects.h"

namespace vocari::effects {

namespace {
constexpr const char* kLeft = "左";
constexpr const char* kRight = "右";
constexpr const char* kStereo = "立體";
constexpr const char* kAccompaniment = "【伴唱聲】 ";
constexpr const char* kVocal = "【原唱聲】 ";
}  // namespace

VocalChannels::VocalChannels(Form1& form, Effects& effects) : f_(form), e_(effects) {}

void VocalChannels::ApplyChannelOrder() {
  auto* order = e_.effect<dsp::ChannelOrder>(EffectChain::kChannelOrder);
  if (!order) return;
  order->Enabled(true);
  const int source = f_.sldChannelOrder.Value == 1 ? 0 : 1;
  order->Order(0, source);
  order->Order(1, source);
}

// For a "左" song the left channel is the accompaniment, for a "右" song the right one; a
// stereo song is announced like a "左" song.
void VocalChannels::ChangeSong() {
  if (e_.EffectGuardBlocks()) return;
  const bool was = ChannelToggle;
  ChannelToggle = !was;
  const bool right_song = e_.SongChannel() == kRight;
  int slider;
  const char* message;
  if (was) {
    slider = 2;
    message = right_song ? kAccompaniment : kVocal;
  } else {
    slider = 1;
    message = right_song ? kVocal : kAccompaniment;
  }
  f_.LblTitle.set_Caption(message);
  f_.sldChannelOrder.set(slider);
  ApplyChannelOrder();
  f_.Timer2keycode.set_Enabled(true);
}

void VocalChannels::ChangeF1() {
  VocalModeToggle = !VocalModeToggle;
  const bool right_song = e_.SongChannel() == kRight;
  const char* value;
  if (VocalModeToggle) {
    ChannelToggle = right_song;  // ChangeSong then selects the accompaniment channel
    ChangeSong();
    f_.ShowMessage("【伴唱模式】");
    value = "0";
    f_.settings.LeadVocalMode = 0;
  } else {
    ChannelToggle = !right_song;  // ... the vocal channel
    ChangeSong();
    f_.ShowMessage("【原唱模式】");
    value = "1";
    f_.settings.LeadVocalMode = 1;
  }
  f_.deffile.KeySection = "伴唱或原唱";
  f_.deffile.KeyKey = "唱法";
  f_.deffile.KeyValue = value;
  f_.deffile.WriteSetting();
  if (f_.settings.LeadVocalMode != 0 && f_.RandomPlaying) {
    Stereo3DOn = false;
    HIFI3DOn();
    f_.ShowMessage("【立體模式】");
  }
  f_.Timer2keycode.set_Enabled(true);
}

void VocalChannels::HIFI3DOn() {
  if (e_.EffectGuardBlocks()) return;
  if (!e_.effect<dsp::Sound3D>(EffectChain::kSound3D)) return;
  Stereo3DOn = !Stereo3DOn;
  f_.LblTitle.set_Visible(true);
  if (Stereo3DOn) {
    if (auto* order = e_.effect<dsp::ChannelOrder>(EffectChain::kChannelOrder)) {
      order->Order(0, 0);
      order->Order(1, 1);
      order->Enabled(true);
    }
    f_.LblTitle.set_Caption("【立體聲】");
  } else {
    f_.sldSound3D.set(0);
    f_.LblTitle.set_Caption("【 關閉立體聲 】");
    ChangeSong();
  }
  ApplySound3D();
  f_.Timer2keycode.set_Enabled(true);
}

void VocalChannels::ApplySound3D() {
  const int v = f_.sldSound3D.Value;
  if (auto* s3d = e_.effect<dsp::Sound3D>(EffectChain::kSound3D)) {
    s3d->Volume(v);
    s3d->Enabled(v != 0);
  }
}

void VocalChannels::Mp3Song() {
  if (!e_.SongQueued() || f_.frmAVITestVisible) return;
  VocalRemovalOn = !VocalRemovalOn;
  f_.Check3 = VocalRemovalOn;
  f_.ShowMessage(VocalRemovalOn ? "【消除人聲】" : "【正常人聲】");
  ApplyVocalRemoval();
}

// On: both channels phase-inverted (left = L − R, right = R − L: the centre cancels), and the band
// 0 ... VocalCutLevel + 100 Hz of the removed centre given back by the band-pass, which keeps bass
// and kick drum; dynamic amplification makes up the level the cancellation took.
void VocalChannels::ApplyVocalRemoval() {
  if (f_.Check3) {
    if (auto* phase = e_.effect<dsp::PhaseInvert>(EffectChain::kPhaseInvert)) {
      phase->Enabled(true);
      phase->Invert(0, true);
      phase->Invert(1, true);
    }
    if (auto* bass = e_.effect<dsp::TrueBass>(EffectChain::kTrueBass)) {
      bass->Enabled(true);
      bass->Volume(0, 200);
      bass->Volume(1, 200);
    }
    f_.SldTrueBass.set(250);
    e_.sound.ApplyBass();
    if (auto* band = e_.effect<dsp::BandPass>(EffectChain::kBandPass)) {
      band->Enabled(true);
      const float high = static_cast<float>(f_.settings.VocalCutLevel + 100);
      for (int ch : {0, 1}) {
        band->CutoffLow(ch, 0.0f);
        band->CutoffHigh(ch, high);
      }
      band->Enabled(true);
    }
    if (auto* amp = e_.effect<dsp::DynamicAmplify>(EffectChain::kDynamicAmplify)) {
      amp->Enabled(true);
      amp->AttackTime(1000);
      amp->MaxAmplification(2000);
      amp->ReleaseTime(1);
    }
    return;
  }
  for (auto i : {EffectChain::kDynamicAmplify, EffectChain::kSound3D, EffectChain::kBandPass, EffectChain::kTrueBass,
                 EffectChain::kNotch, EffectChain::kDownMix, EffectChain::kPhaseInvert})
    if (dsp::Effect* fx = e_.chain.at(i)) fx->Enabled(false);
  // The balancer comes back as its switch says. The configured 音量平衡器/啟動 is kept (a
  // non-zero switch keeps the balancer off for good), and a balancer the user switched off stays off.
  if (e_.sound.BalancerOn) e_.sound.ApplyBalancer();
}

void VocalChannels::ApplySongPreset() {
  auto& sound = e_.sound;
  // Vocal removal off.
  VocalRemovalOn = false;
  f_.Check3 = false;
  ApplyVocalRemoval();
  // A take being recorded stops and is saved; the practice loop and sing-along stop.
  f_.recorder.StopRecording();
  f_.Check2 = false;
  f_.mic.MicSingAlongOn = false;
  f_.MicBufferBytes = 256;
  f_.Check4 = false;
  f_.LblTitle3.set_Visible(false);
  f_.mic.StopInput();
  f_.TmrMic.set_Enabled(false);
  // Echo off, treble, volume.
  sound.EchoToggle = false;
  sound.EchoOn = false;
  sound.ApplyEcho();
  sound.ApplyTreble();
  e_.volume.ApplyVolume();
  // The song's own key, normal tempo, no bass.
  e_.key.ResetKey();
  sound.TempoOff();
  sound.BassOff();
  // The balancer as the definition file allows it.
  sound.BalancerOn = f_.settings.BalancerSwitch == 0;
  sound.ApplyBalancer();
  preset_channel();
  e_.key.SetSongSex();
  sound.EchoOn = false;
  sound.ApplyEcho();
  if (f_.settings.AmplifierSwitch == 0) {
    sound.AmplifyOn = false;
    sound.ToggleVolume();
  }
  f_.LblTitle.set_Caption("");
}

// ch "左"/"右" names the accompaniment channel; R: the song came from random play; M: vocal mode.
void VocalChannels::preset_channel() {
  const std::string ch = e_.SongChannel();
  const bool random = f_.RandomPlaying;
  const bool vocal_mode = f_.settings.LeadVocalMode != 0;
  // Every song starts with plain stereo switched off; the rows below switch it on where wanted.
  Stereo3DOn = false;
  if (ch == kLeft && random && !vocal_mode) {
    ChannelToggle = false;
    ChangeSong();
  } else if (ch == kRight && random && vocal_mode) {
    f_.TxtSongKey4 = kStereo;
    Stereo3DOn = false;
    HIFI3DOn();
  } else if (ch == kStereo || (random && vocal_mode)) {
    Stereo3DOn = false;
    HIFI3DOn();
  } else if (!random && !vocal_mode) {
    // Accompaniment on both speakers.
    if (ch == kRight || ch == kLeft) {
      ChannelToggle = ch == kRight;
      ChangeSong();
    }
  } else if (!random && vocal_mode) {
    // The artist's vocal on both speakers.
    if (ch == kLeft || ch == kRight) {
      ChannelToggle = ch == kLeft;
      ChangeSong();
    }
  }
  // Otherwise (random, accompaniment mode, a "右" song or an unknown channel) both tracks play.
}

}  // namespace vocari::effects
