#pragma once
// A started jukebox whose song has a real DSP chain loaded, so a test sees the effects exactly as
// the audio thread would read them. Songs are queued straight into the queue columns.
#include <gtest/gtest.h>

#include <string>

#include "effects/dsp/dsp_filter.h"
#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari::effects {

struct EffectOpsFixture : input::JukeboxFixture {
  EffectOpsFixture() {
    auto& s = f().settings;
    s.GenderKeySteps = 3;
    s.startSpeed = 50;
    s.BassLevel = 7000;
    s.EchoLevel = 3;
    s.TrebleLevel = 10000;
    s.AmplifierLevel = 10000;
    s.AmplifierSwitch = 1;
    s.BalancerSwitch = 0;
    s.BalancerLevel = 15;
    s.BalancerStep = 2;
    s.VocalCutLevel = 500;
    s.VolumeStep = 5;
    f().effects.chain.Load(&filter);
    f().effects.OpenMixerVolume();
  }

  void clear_queue() {
    for (auto* c : f().queue.columns()) c->clear();
    f().QueueCount = 0;
    f().TxtSongSum = "0";
  }

  // Appends a song to the queue (entry 0 is the song playing) and makes it the current record.
  void queue_song(const std::string& path = "/songs/a.mpg", const std::string& channel = "左",
                  const std::string& sex = "男") {
    auto& q = f().queue;
    const std::string code = std::to_string(10001 + q.size());
    const std::array<std::string, 8> row = {code, "歌", "歌手", channel, sex, "國語", "1", path};
    auto cols = q.columns();
    for (std::size_t i = 0; i < 8; ++i) cols[i]->push_back(row[i]);
    f().QueueCount = static_cast<int16_t>(q.size());
    f().TxtSongSum = std::to_string(q.size());
    if (q.size() == 1) f().TxtSongKey4 = channel;
  }
  // A song starts: its chain is fresh and the preset is applied.
  void start_song(const std::string& path = "/songs/a.mpg", const std::string& channel = "左",
                  const std::string& sex = "男") {
    queue_song(path, channel, sex);
    f().effects.chain.Load(&filter);
    f().effects.ApplySongPreset();
  }

  std::string status() { return f().LblTitle.text(); }
  template <typename T>
  T& fx(EffectChain::Index i) {
    return *f().effects.chain.get<T>(i);
  }
  dsp::Effect& at(EffectChain::Index i) { return *f().effects.chain.at(i); }
  Effects& fx_ops() { return f().effects; }

  dsp::DspFilter filter;
};

}  // namespace vocari::effects
