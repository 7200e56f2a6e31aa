/*
 * Writes the effects state into out["effects"]. It first records the key, channel, sound and
 * volume fields together with the form fields they depend on, then adds one entry for each chain
 * position. When no filter is loaded the chain array stays empty and the rate and latency keys are
 * left out. A position with no handle is written as null, so the array index still equals the
 * chain position.
 */
#include "effects/effects_dump.h"

#include "app/form1.h"
#include "effects/dsp/effect.h"

namespace vocari::effects {

void dump_effects(Form1& f, nlohmann::json& out) {
  const Effects& e = f.effects;
  nlohmann::json j;
  j["MasterVolume"] = e.MasterVolume;
  j["key"] = {{"PitchIndex", e.key.PitchIndex},
              {"KeyStep", e.key.KeyStep},
              {"SongIsMale", e.key.SongIsMale},
              {"KeyIsMale", f.KeyIsMale}};
  j["channels"] = {{"ChannelToggle", e.channels.ChannelToggle},
                   {"VocalModeToggle", e.channels.VocalModeToggle},
                   {"Stereo3DOn", e.channels.Stereo3DOn},
                   {"VocalRemovalOn", e.channels.VocalRemovalOn},
                   {"LeadVocalMode", f.settings.LeadVocalMode}};
  j["sound"] = {{"TempoStep", e.sound.TempoStep},
                {"EchoOn", e.sound.EchoOn},
                {"EchoToggle", e.sound.EchoToggle},
                {"BassOn", e.sound.BassOn},
                {"AmplifyOn", e.sound.AmplifyOn},
                {"BalancerOn", e.sound.BalancerOn},
                {"BalancerSwitch", f.settings.BalancerSwitch}};
  j["volume"] = {{"V1", e.volume.V1.Value},
                 {"MuteToggle", e.volume.MuteToggle},
                 {"MixerPercent", e.volume.MixerPercent},
                 {"MidiMasterVolume", e.volume.MidiMasterVolume}};
  j["Check3"] = f.Check3;
  j["Check4"] = f.Check4;
  j["MicBufferBytes"] = f.MicBufferBytes;
  j["frmAVITestVisible"] = f.frmAVITestVisible;

  // The array starts empty, so with no filter it is written as [] and not as sixteen nulls.
  nlohmann::json chain = nlohmann::json::array();
  if (const dsp::DspFilter* filter = e.chain.filter()) {
    for (int i = 0; i < EffectChain::kCount; ++i) {
      const dsp::Effect* fx = e.chain.at(static_cast<EffectChain::Index>(i));
      if (!fx) {
        chain.push_back(nullptr);
        continue;
      }
      nlohmann::json props = nlohmann::json::object();
      // If a name repeats, the later value overwrites the earlier one.
      for (const auto& [name, value] : fx->properties()) props[name] = value;
      // Enabled as written, and as the streaming thread last applied it.
      chain.push_back({{"index", i},
                       {"effect", dsp::effect_name(fx->type())},
                       {"Enabled", fx->Enabled()},
                       {"seen_enabled", fx->seen_enabled()},
                       {"properties", props}});
    }
    // These are read only inside the filter branch, so with no song open the keys are absent
    // rather than null.
    j["playback_rate"] = filter->playback_rate();
    j["latency_frames"] = filter->latency_frames();
    j["expected_latency_frames"] = filter->expected_latency_frames();
  }
  // chain is always written, even when it is empty.
  j["chain"] = chain;
  out["effects"] = j;
}

}  // namespace vocari::effects
