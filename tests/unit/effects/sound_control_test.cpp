// Tempo, echo, bass, amplification and balancer keys on a real chain.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "unit/effects/effect_ops_fixture.h"

namespace vocari::effects {
namespace {

using Fx = EffectOpsFixture;

// One row of the speed-key table: the starting 歌曲速度, the key, and for each successive press the
// expected tempo slider value and status text. The test walks tempo by index and reads message at
// the same index, so message needs at least as many entries as tempo.
struct SpeedCase {
  int speed;        // 歌曲速度
  const char* key;  // F9 or F11
  // Slider values in thousandths of normal speed; 1000 is normal and leaves the tempo effect off.
  std::vector<int> tempo;
  std::vector<const char*> message;
};

// Lets gtest print a case by its key and speed in failure messages instead of raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.key << " with 歌曲速度 " << c.speed; }

class SpeedKeys : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedKeys, StepTheTempoToItsLimit) {
  const SpeedCase& c = GetParam();
  Fx t;
  // Set before start_song so the song start reads it. The cases show each press moving the slider
  // by this amount: 100 gives steps of 100, and 0 leaves the slider at 1000.
  t.f().settings.startSpeed = static_cast<int16_t>(c.speed);
  std::vector<double> rates;
  // Replaces the playback-rate hook so that every rate the key handling sends is recorded; the
  // last entry is the current rate.
  t.f().effects.SetPlaybackRate = [&](double r) { rates.push_back(r); };
  t.start_song();
  auto& tempo = t.fx<dsp::TempoChange>(EffectChain::kTempo);
  for (std::size_t i = 0; i < c.tempo.size(); ++i) {
    t.press(c.key);
    EXPECT_EQ(t.f().sldTempo.Value, c.tempo[i]) << i;
    EXPECT_EQ(t.status(), c.message[i]) << i;
    // The tempo effect is on only while the slider is away from 1000, so the 歌曲速度 0 cases keep it
    // off.
    EXPECT_EQ(tempo.Enabled(), c.tempo[i] != 1000) << i;
    // The rate sent is the slider value divided by 1000, e.g. 1100 gives 1.1.
    EXPECT_DOUBLE_EQ(rates.back(), c.tempo[i] / 1000.0) << i;
  }
}

// From 100, five F11 presses reach 1500 and a sixth stays there. From 50, F9 stops at 750. With 0
// the slider never leaves 1000. The status counts steps of 20 up to ±100 whatever the speed,
// repeating the limit once it is reached, so with 0 the text moves while the slider does not.
INSTANTIATE_TEST_SUITE_P(Effects, SpeedKeys,
                         ::testing::Values(SpeedCase{100,
                                                     "F11",
                                                     {1100, 1200, 1300, 1400, 1500, 1500},
                                                     {"【速度】 +20", "【速度】 +40", "【速度】 +60", "【速度】 +80",
                                                      "【速度】 +100", "【速度】 +100"}},
                                           SpeedCase{50,
                                                     "F9",
                                                     {950, 900, 850, 800, 750, 750},
                                                     {"【速度】 -20", "【速度】 -40", "【速度】 -60", "【速度】 -80",
                                                      "【速度】 -100", "【速度】 -100"}},
                                           SpeedCase{0, "F9", {1000, 1000}, {"【速度】 -20", "【速度】 -40"}},
                                           SpeedCase{0, "F11", {1000}, {"【速度】 +20"}}));

// One step down and one back up ends at step 0. That shows its own status text rather than a
// signed step, and it switches the tempo effect off.
TEST(SoundControl, F9ThenF11IsNormalSpeedAgain) {
  Fx t;
  t.start_song();
  t.press("F9");
  t.press("F11");
  EXPECT_EQ(t.status(), "【正常速度】");
  EXPECT_EQ(t.fx_ops().sound.TempoStep, 0);
  EXPECT_EQ(t.f().sldTempo.Value, 1000);
  EXPECT_FALSE(t.at(EffectChain::kTempo).Enabled());
}

TEST(SoundControl, ThePauseResetPutsTheTempoBackWithoutAMessage) {
  Fx t;
  double rate = 0;
  t.f().effects.SetPlaybackRate = [&](double r) { rate = r; };
  t.start_song();
  t.press("F11");
  // With the fixture's settings, one F11 gives a rate of 1.05.
  EXPECT_DOUBLE_EQ(rate, 1.05);
  // Clearing the caption first means an empty status afterwards proves ResetTempo wrote nothing.
  t.f().LblTitle.set_Caption("");
  t.f().effects.ResetTempo();
  EXPECT_DOUBLE_EQ(rate, 1.0);
  EXPECT_EQ(t.f().sldTempo.Value, 1000);
  EXPECT_EQ(t.status(), "");
}

// balancer_allowed is stored inverted: true writes BalancerSwitch 0. expected is the bass level F8
// sets on the slider and on both effect channels.
struct BassCase {
  bool balancer_allowed;
  bool stereo;
  int expected;
};

void PrintTo(const BassCase& c, std::ostream* os) {
  *os << (c.balancer_allowed ? "balancer" : "no balancer") << (c.stereo ? ", stereo" : "");
}

class BassKey : public ::testing::TestWithParam<BassCase> {};

// 超低重音 7000: a third of it (2333) while the balancer or plain stereo is on.
TEST_P(BassKey, LevelDependsOnBalancerAndStereo) {
  const BassCase& c = GetParam();
  Fx t;
  t.f().settings.BalancerSwitch = c.balancer_allowed ? 0 : 1;
  // The second argument is the song's channel field; 立體 makes it a plain stereo song.
  t.start_song("/songs/a.mpg", c.stereo ? "立體" : "左");
  t.press("F8");
  // The trailing space is part of the message, and the comparison is exact.
  EXPECT_EQ(t.status(), "【啟動重音】 ");
  EXPECT_EQ(t.f().SldTrueBass.Value, c.expected);
  auto& bass = t.fx<dsp::TrueBass>(EffectChain::kTrueBass);
  EXPECT_TRUE(bass.Enabled());
  EXPECT_EQ(bass.Volume(0), c.expected);
  EXPECT_EQ(bass.Volume(1), c.expected);
  // The second F8 switches the effect off and sets the slider back to 0.
  t.press("F8");
  EXPECT_EQ(t.status(), "【關閉重音】");
  EXPECT_FALSE(bass.Enabled());
  EXPECT_EQ(t.f().SldTrueBass.Value, 0);
}

// 7000 divided by three truncates to 2333. The reduced level applies when the balancer is allowed,
// or with no balancer but a stereo song. A one-channel song without the balancer gets the full
// 7000.
INSTANTIATE_TEST_SUITE_P(Effects, BassKey,
                         ::testing::Values(BassCase{true, false, 2333}, BassCase{false, false, 7000},
                                           BassCase{false, true, 2333}));

// Home switches the echo on with the fixed delay, level, repeat count and high-pass checked below;
// a second press switches it off.
TEST(SoundControl, HomeSwitchesTheEchoWithItsSettings) {
  Fx t;
  t.start_song();
  t.press("Home");
  EXPECT_EQ(t.status(), "【啟動 ECHO】");
  auto& echo = t.fx<dsp::EchoDelay>(EffectChain::kEchoDelay);
  EXPECT_TRUE(echo.Enabled());
  EXPECT_EQ(echo.Delay(), 1500);
  EXPECT_EQ(echo.DelayAmp(), 5000);
  EXPECT_EQ(echo.NumDelays(), 3);
  EXPECT_TRUE(echo.Highpass());
  t.press("Home");
  EXPECT_EQ(t.status(), "【關閉 ECHO】");
  EXPECT_FALSE(echo.Enabled());
}

TEST(SoundControl, CtrlSTogglesTheBalancerWhichEverySongStartsWith) {
  Fx t;
  t.start_song();
  auto& comp = t.fx<dsp::Compressor>(EffectChain::kCompressor);
  // Every song start switches the balancer on, as the compressor with the settings checked below.
  EXPECT_TRUE(t.fx_ops().sound.BalancerOn);
  EXPECT_TRUE(comp.Enabled());
  EXPECT_FLOAT_EQ(comp.ThresholdDB(), -15.0f);
  EXPECT_FLOAT_EQ(comp.Ratio(), 10.0f);
  EXPECT_FLOAT_EQ(comp.GainDB(), 2.0f);
  EXPECT_FLOAT_EQ(comp.AttackTime(), 5.0f);
  EXPECT_FLOAT_EQ(comp.DecayTime(), 10.0f);
  t.press("Ctrl+S");
  EXPECT_EQ(t.status(), "【停止音量平衡】");
  EXPECT_FALSE(comp.Enabled());
  // Switching the balancer off also leaves dynamic amplification off.
  EXPECT_FALSE(t.at(EffectChain::kDynamicAmplify).Enabled());
  // Vocal removal on and off again leaves a balancer the user switched off, off.
  t.press("Alt+M");
  // The second Alt+M ends vocal removal. The balancer stays off here because the user switched it
  // off, whereas the Alt+M channel test shows it staying on otherwise.
  t.press("Alt+M");
  EXPECT_FALSE(comp.Enabled());
  t.press("Ctrl+S");
  EXPECT_EQ(t.status(), "【啟動音量平衡】");
  EXPECT_TRUE(comp.Enabled());
}

// 音量平衡器/啟動 non-zero switches the balancer off for good: not at song start, not by Ctrl+S,
// not after vocal removal.
TEST(SoundControl, ABalancerSwitchedOffInFontIniStaysOff) {
  Fx t;
  t.f().settings.BalancerSwitch = 1;
  t.start_song();
  auto& comp = t.fx<dsp::Compressor>(EffectChain::kCompressor);
  EXPECT_FALSE(comp.Enabled());
  // The timer is disabled first so the check below can show that Ctrl+S did not start it.
  t.f().Timer2keycode.set_Enabled(false);
  t.press("Ctrl+S");
  // With the switch set, Ctrl+S writes no status at all.
  EXPECT_EQ(t.status(), "");
  EXPECT_FALSE(t.f().Timer2keycode.Enabled());
  EXPECT_FALSE(comp.Enabled());
  t.press("Alt+M");
  t.press("Alt+M");
  EXPECT_FALSE(comp.Enabled());
  // The key leaves the setting as it was.
  EXPECT_EQ(t.f().settings.BalancerSwitch, 1);
}

TEST(SoundControl, AltF11TogglesAmplificationUpToItsLevel) {
  Fx t;
  t.start_song();
  auto& amp = t.fx<dsp::DynamicAmplify>(EffectChain::kDynamicAmplify);
  EXPECT_FALSE(amp.Enabled());  // 擴大機/啟動 1: off at song start
  t.press("Alt+F11");
  EXPECT_EQ(t.status(), "【啟動擴大聲】");
  EXPECT_TRUE(amp.Enabled());
  // The amplification parameters Alt+F11 writes; vocal removal writes a lower maximum of 2000.
  EXPECT_EQ(amp.MaxAmplification(), 10000);
  EXPECT_EQ(amp.AttackTime(), 1000);
  EXPECT_EQ(amp.ReleaseTime(), 1);
  t.press("Alt+F11");
  EXPECT_EQ(t.status(), "【關閉擴大聲】");
  EXPECT_FALSE(amp.Enabled());
  // With the background video of a WAV song showing, the key does nothing.
  t.f().frmAVITestVisible = true;
  t.press("Alt+F11");
  EXPECT_FALSE(amp.Enabled());
  // The status still holds the previous press's message, so this press wrote nothing.
  EXPECT_EQ(t.status(), "【關閉擴大聲】");
}

TEST(SoundControl, AmplifierSwitchOnAtZeroSwitchesAmplificationOnAtEverySong) {
  Fx t;
  // The switch is inverted: 0 means on at song start, just as 1 means off in the test above.
  t.f().settings.AmplifierSwitch = 0;
  t.start_song();
  EXPECT_TRUE(t.at(EffectChain::kDynamicAmplify).Enabled());
  EXPECT_TRUE(t.fx_ops().sound.AmplifyOn);
}

// Every effect key does nothing with an empty queue or a KAR song playing.
TEST(SoundControl, TheEffectGuardStopsEveryEffectKey) {
  // An empty path skips start_song and leaves the queue empty; the KAR path starts a song that the
  // guard rejects.
  for (const char* path : {"", "/songs/X.KAR"}) {
    Fx t;
    if (*path) t.start_song(path);
    for (const char* k : {"F9", "F11", "F8", "Home", "Alt+F11", "Ctrl+S", "F4", "F1"}) {
      // The caption is cleared before every key so that each key's status is checked on its own.
      t.f().LblTitle.set_Caption("");
      t.press(k);
      EXPECT_EQ(t.status(), "") << path << " " << k;
    }
    // After all the keys, the tempo, bass and echo remain as they were before any key was pressed.
    EXPECT_EQ(t.f().sldTempo.Value, 1000);
    EXPECT_EQ(t.f().SldTrueBass.Value, 0);
    EXPECT_FALSE(t.fx_ops().sound.EchoOn);
  }
}

}  // namespace
}  // namespace vocari::effects
