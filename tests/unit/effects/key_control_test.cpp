// The key keys (F5, F6, F7, End, Ctrl+M, Ctrl+W) on a real chain: slider, counters, messages and
// the pitch effect as the audio thread reads it.
#include <gtest/gtest.h>

#include <ostream>

#include "unit/effects/effect_ops_fixture.h"

namespace vocari::effects {
namespace {

using Fx = EffectOpsFixture;

TEST(KeyControl, PitchTableIsTheSemitoneRatiosWithTheFractionDropped) {
  const std::array<int16_t, 17> expected = {629,  667,  707,  749,  793,  840,  890,  943, 1000,
                                            1059, 1122, 1189, 1259, 1334, 1414, 1498, 1587};
  EXPECT_EQ(KeyControl::MakePitchTable(), expected);
}

TEST(KeyControl, NinePressesOfF5ShowPlusOneToPlusEightThenPlusEightAgain) {
  Fx t;
  t.start_song();
  auto& pitch = t.fx<dsp::PitchScale>(EffectChain::kPitchScale);
  const char* shown[] = {"+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "+8"};
  const int ratio[] = {1059, 1122, 1189, 1259, 1334, 1414, 1498, 1587, 1587};
  for (int i = 0; i < 9; ++i) {
    t.press("F5");
    EXPECT_EQ(t.status(), std::string("【聲調】 ") + shown[i]) << i;
    EXPECT_EQ(t.f().sldPitch.Value, ratio[i]) << i;
    EXPECT_EQ(pitch.Pitch(0), ratio[i]) << i;
    EXPECT_EQ(pitch.Pitch(1), ratio[i]) << i;
    EXPECT_TRUE(pitch.Enabled());
  }
  EXPECT_EQ(t.fx_ops().key.KeyStep, 8);
  EXPECT_EQ(t.fx_ops().key.PitchIndex, 16);
  EXPECT_TRUE(t.f().Timer2keycode.Enabled());
}

TEST(KeyControl, F5ThenF6ReturnsToTheNormalKeyWithThePitchEffectOff) {
  Fx t;
  t.start_song();
  t.press("F5");
  t.press("F6");
  EXPECT_EQ(t.status(), "【正常調】");
  EXPECT_EQ(t.f().sldPitch.Value, 1000);
  EXPECT_EQ(t.fx_ops().key.PitchIndex, 8);
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(0), 1000);
  EXPECT_FALSE(t.at(EffectChain::kPitchScale).Enabled());
  // Down past the bottom: -8 and the lowest ratio, shown with its sign.
  for (int i = 0; i < 10; ++i) t.press("F6");
  EXPECT_EQ(t.status(), "【聲調】 -8");
  EXPECT_EQ(t.f().sldPitch.Value, 629);
}

struct GenderCase {
  bool key_switch;
  const char* sex;
  int first_ratio;
  int first_step;
  const char* first_message;
  const char* second_message;
};

void PrintTo(const GenderCase& c, std::ostream* os) {
  *os << (c.key_switch ? "切換聲調 on, " : "切換聲調 off, ") << c.sex;
}

class TuneBoyGirl : public ::testing::TestWithParam<GenderCase> {};

// End twice: the other sex's key, then the song's own key (N = 3).
TEST_P(TuneBoyGirl, FirstEndSelectsTheOtherSexSecondReturns) {
  const GenderCase& c = GetParam();
  Fx t;
  t.f().settings.KeySwitchEnabled = c.key_switch;
  t.start_song("/songs/a.mpg", "左", c.sex);
  t.press("End");
  EXPECT_EQ(t.f().sldPitch.Value, c.first_ratio);
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(0), c.first_ratio);
  EXPECT_EQ(t.fx_ops().key.KeyStep, c.first_step);
  EXPECT_EQ(t.fx_ops().key.PitchIndex, 8 + c.first_step);
  EXPECT_EQ(t.status(), c.first_message);
  t.press("End");
  EXPECT_EQ(t.f().sldPitch.Value, 1000);
  EXPECT_EQ(t.fx_ops().key.KeyStep, 0);
  EXPECT_EQ(t.status(), c.second_message);
  EXPECT_FALSE(t.at(EffectChain::kPitchScale).Enabled());
}

INSTANTIATE_TEST_SUITE_P(Effects, TuneBoyGirl,
                         ::testing::Values(GenderCase{false, "男", 1189, 3, "【女調】", "【男調】"},
                                           GenderCase{false, "女", 840, -3, "【男調】", "【女調】"},
                                           GenderCase{true, "男", 840, -3, "【女調】", "【男調】"},
                                           GenderCase{true, "女", 1189, 3, "【男調】", "【女調】"}));

TEST(KeyControl, EndWithTheSwitchThenF5StepsFromTheNewIndex) {
  Fx t;
  t.f().settings.KeySwitchEnabled = true;
  t.start_song();
  t.press("End");
  EXPECT_EQ(t.f().sldPitch.Value, 840);
  t.press("F5");
  EXPECT_EQ(t.f().sldPitch.Value, 890);
  EXPECT_EQ(t.status(), "【聲調】 -2");
}

TEST(KeyControl, CtrlMSetsTheKeyButLeavesTheIndexForTheNextStep) {
  Fx t;
  t.f().settings.GenderKeySteps = 2;
  t.start_song("/songs/a.mpg", "左", "女");
  t.press("Ctrl+M");
  EXPECT_EQ(t.status(), "【男調】");
  EXPECT_EQ(t.f().sldPitch.Value, 890);
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(1), 890);
  EXPECT_EQ(t.fx_ops().key.PitchIndex, 8);
  t.press("F5");
  EXPECT_EQ(t.f().sldPitch.Value, 1059);
  EXPECT_EQ(t.status(), "【聲調】 +1");
  // The female key on a female song is the song's own key; Ctrl+B is the same key.
  t.press("Ctrl+B");
  EXPECT_EQ(t.status(), "【女調】");
  EXPECT_EQ(t.f().sldPitch.Value, 1000);
  EXPECT_EQ(t.fx_ops().key.KeyStep, 0);
}

// A male key announced past +8 steps is still applied: what is heard is what was shown.
TEST(KeyControl, TheOtherSexKeyFromAHighStepIsStillApplied) {
  Fx t;
  t.start_song();
  for (int i = 0; i < 7; ++i) t.press("F5");
  t.press("End");  // male song, female key: step 7 + 3
  EXPECT_EQ(t.fx_ops().key.KeyStep, 8);
  EXPECT_EQ(t.f().sldPitch.Value, 1189);
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(0), 1189);
}

TEST(KeyControl, AKarSongIgnoresTheKeyKeysButNotCtrlM) {
  Fx t;
  t.start_song("/songs/LOVE.kar ");
  for (const char* k : {"F5", "F6", "F7", "End"}) {
    t.f().LblTitle.set_Caption("");
    t.press(k);
    EXPECT_EQ(t.status(), "") << k;
    EXPECT_EQ(t.f().sldPitch.Value, 1000) << k;
  }
  t.f().settings.GenderKeySteps = 2;
  t.f().queue.LstSex[0] = "女";
  t.press("Ctrl+M");
  EXPECT_EQ(t.status(), "【男調】");
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(0), 890);
}

TEST(KeyControl, NothingQueuedMeansNoKeyChangeAndNoSongMeansNoEffectWrites) {
  Fx t;
  t.press("F5");
  t.press("Ctrl+W");
  EXPECT_EQ(t.f().sldPitch.Value, 1000);
  EXPECT_EQ(t.status(), "");
  // A queued song whose graph has no DSP filter: the key moves, nothing is written, nothing fails.
  t.queue_song();
  t.f().effects.chain.Clear();
  t.press("F5");
  EXPECT_EQ(t.status(), "【聲調】 +1");
  EXPECT_EQ(t.f().sldPitch.Value, 1059);
}

// During random play the count text reads "1" while the queue columns are empty: the keys act.
TEST(KeyControl, RandomPlayCountsAsASongPlaying) {
  Fx t;
  t.f().RandomPlaying = true;
  t.f().TxtSongSum = "1";
  t.press("F6");
  EXPECT_EQ(t.status(), "【聲調】 -1");
  EXPECT_EQ(t.fx<dsp::PitchScale>(EffectChain::kPitchScale).Pitch(0), 943);
}

TEST(KeyControl, F7RestoresKeyTempoBassEchoAndSwitchesTheAmplifierOn) {
  Fx t;
  t.f().settings.AmplifierSwitch = 0;
  t.start_song();
  t.press("F5");
  t.press("F11");
  t.press("F8");
  t.press("Home");
  t.f().Check2 = true;
  t.f().Check4 = true;
  t.f().MicBufferBytes = 1024;
  t.press("F7");
  EXPECT_EQ(t.f().sldPitch.Value, 1000);
  EXPECT_FALSE(t.at(EffectChain::kPitchScale).Enabled());
  EXPECT_EQ(t.f().sldTempo.Value, 1000);
  EXPECT_FALSE(t.at(EffectChain::kTempo).Enabled());
  EXPECT_EQ(t.f().SldTrueBass.Value, 0);
  EXPECT_FALSE(t.at(EffectChain::kTrueBass).Enabled());
  EXPECT_FALSE(t.at(EffectChain::kEchoDelay).Enabled());
  EXPECT_FALSE(t.fx_ops().sound.EchoOn);
  EXPECT_TRUE(t.fx_ops().sound.EchoToggle);  // left as it was: the next Home first says "off"
  EXPECT_FALSE(t.f().Check2);
  EXPECT_FALSE(t.f().Check4);
  EXPECT_EQ(t.f().MicBufferBytes, 256);
  EXPECT_TRUE(t.at(EffectChain::kDynamicAmplify).Enabled());
  EXPECT_TRUE(t.fx_ops().sound.AmplifyOn);
  t.press("Home");
  EXPECT_EQ(t.status(), "【關閉 ECHO】");
}

}  // namespace
}  // namespace vocari::effects
