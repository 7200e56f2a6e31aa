// The volume keys: the speaker master volume through the mixer port, the mute key, and the
// background-music volume that moves along.
#include <gtest/gtest.h>

#include <ostream>

#include "app/state_dump.h"
#include "effects/effects_dump.h"
#include "unit/effects/effect_ops_fixture.h"

namespace vocari::effects {
namespace {

using Fx = EffectOpsFixture;

// One volume-key case: the step setting, the starting slider, the key, and the expected slider
// value, mixer value and status text.
struct VolumeCase {
  int step;
  int start;
  const char* key;
  int slider;
  // The mixer value, which is the slider percent of 65535.
  long mixer;
  const char* message;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.key << " at " << c.start << " step " << c.step; }

class VolumeKeys : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeKeys, MoveTheSliderAndWriteTheMixer) {
  const VolumeCase& c = GetParam();
  Fx t;
  t.f().settings.VolumeStep = static_cast<int16_t>(c.step);
  // The slider is set directly, without going through the key handling.
  t.f().sldVolume.set(c.start);
  t.press(c.key);
  EXPECT_EQ(t.f().sldVolume.Value, c.slider);
  // The wanted value is kept in MasterVolume and is also written through to the fake mixer.
  EXPECT_EQ(t.fx_ops().MasterVolume, c.mixer);
  EXPECT_EQ(t.fake.mixer.volume, c.mixer);
  EXPECT_EQ(t.status(), c.message);
}

// The cases cover the clamp at both ends (95 or 100 up by 5 stops at 100; 5 or 3 down stops at 0),
// a step of 0 that leaves 45 but still shows the message, and a step of 10. The status is the tag
// followed by signed_text, which pads 45 to " 45", giving two spaces.
INSTANTIATE_TEST_SUITE_P(Effects, VolumeKeys,
                         ::testing::Values(VolumeCase{5, 95, "KPPlus", 100, 65535, "【音量】  100"},
                                           VolumeCase{5, 100, "KPPlus", 100, 65535, "【音量】  100"},
                                           VolumeCase{5, 5, "KPMinus", 0, 0, "【音量】  0"},
                                           VolumeCase{5, 3, "KPMinus", 0, 0, "【音量】  0"},
                                           VolumeCase{0, 45, "KPPlus", 45, 29491, "【音量】  45"},
                                           VolumeCase{0, 45, "KPMinus", 45, 29491, "【音量】  45"},
                                           VolumeCase{10, 50, "KPPlus", 60, 39321, "【音量】  60"}));

TEST(VolumeControl, MuteWritesZeroAndUnmuteRestoresTheSlider) {
  Fx t;
  // Mute writes 0 to the mixer but keeps the slider at 45, so unmute can restore 29491 from it.
  t.press("KPMultiply");
  EXPECT_EQ(t.fake.mixer.volume, 0);
  EXPECT_EQ(t.status(), "【靜音】 ");
  EXPECT_EQ(t.f().sldVolume.Value, 45);  // the slider keeps its level while muted
  // Mute also starts Timer2keycode with a 5000 interval.
  EXPECT_EQ(t.f().Timer2keycode.Interval(), 5000);
  EXPECT_TRUE(t.f().Timer2keycode.Enabled());
  t.press("KPMultiply");
  EXPECT_EQ(t.fake.mixer.volume, 29491);
  EXPECT_EQ(t.status(), "【音量】  45");
  EXPECT_EQ(t.fx_ops().volume.MixerPercent, 45);
}

// The background music pauses with the mute key and, with nothing queued, starts again with a new
// piece when the sound comes back; not while a song plays.
TEST(VolumeControl, MuteReachesTheBackgroundMusic) {
  Fx t;
  // Both hooks must already be set by the fixture's setup; they are then replaced with recorders.
  ASSERT_TRUE(t.f().effects.volume.PauseMidi) << "the background music hooks itself to the mute key";
  ASSERT_TRUE(t.f().effects.volume.RestartIdleMusic);
  t.f().effects.volume.PauseMidi = [&t] { t.calls.emplace_back("PauseMidi"); };
  t.f().effects.volume.RestartIdleMusic = [&t] { t.calls.emplace_back("RestartIdleMusic"); };
  // With the queue empty, mute calls PauseMidi and unmute calls RestartIdleMusic.
  t.press("KPMultiply");
  t.press("KPMultiply");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"PauseMidi", "RestartIdleMusic"}));
  t.calls.clear();
  // With a song queued, unmute no longer restarts the idle music.
  t.queue_song();
  t.press("KPMultiply");
  t.press("KPMultiply");
  EXPECT_EQ(t.calls, (std::vector<std::string>{"PauseMidi"}));
}

TEST(VolumeControl, AVolumeKeyWhileMutedIsHeardAndTheNextMuteUnmutesInNameOnly) {
  Fx t;
  t.press("KPMultiply");
  // A volume key pressed while muted writes its level at once (45 + 5 = 50 here) but leaves
  // MuteToggle set.
  t.press("KPPlus");
  EXPECT_EQ(t.fake.mixer.volume, mixer_value(50));
  EXPECT_TRUE(t.fx_ops().volume.MuteToggle);
  // The next mute press only clears MuteToggle and shows the level; the mixer keeps 50.
  t.press("KPMultiply");
  EXPECT_FALSE(t.fx_ops().volume.MuteToggle);
  EXPECT_EQ(t.status(), "【音量】  50");
  EXPECT_EQ(t.fake.mixer.volume, mixer_value(50));
}

// The background music's volume: V1 × 42 − 3000, V1 taken before the key moves it.
TEST(VolumeControl, TheBackgroundMusicVolumeFollowsV1) {
  Fx t;
  std::vector<long> sent;
  t.fx_ops().volume.MidiMasterVolumeChanged = [&](long v) { sent.push_back(v); };
  // V1 starts at 80, so the first press sends 80 × 42 − 3000 = 360 and then moves V1 to 85.
  t.press("KPPlus");
  EXPECT_EQ(sent.back(), 80 * 42 - 3000);
  EXPECT_EQ(t.fx_ops().volume.V1.Value, 85);
  // Five more presses take V1 to 90, 95, 100, 100, 100. The last one sends from V1 = 100, giving
  // 1200.
  for (int i = 0; i < 5; ++i) t.press("KPPlus");
  EXPECT_EQ(t.fx_ops().volume.V1.Value, 100);
  EXPECT_EQ(sent.back(), 1200);
  nlohmann::json j;
  // The dump reports the last value sent.
  dump_effects(t.f(), j);
  EXPECT_EQ(j["effects"]["volume"]["MidiMasterVolume"], 1200);
}

TEST(VolumeControl, WithoutAMixerTheMessagesStillShowAndTheWantedValueIsKept) {
  Fx t;
  // With no mixer present and none open, OpenMixerVolume fails.
  t.fake.mixer.present = false;
  t.fake.mixer.open = false;
  EXPECT_FALSE(t.fx_ops().OpenMixerVolume());
  t.press("KPPlus");
  // The message and MasterVolume still follow the key (45 + 5 = 50), while nothing is written to
  // the mixer.
  EXPECT_EQ(t.status(), "【音量】  50");
  EXPECT_EQ(t.fx_ops().MasterVolume, mixer_value(50));
  EXPECT_TRUE(t.fake.mixer.writes.empty());
}

TEST(VolumeControl, TheKeysWorkBeforeTheFirstSongOpenedTheMixer) {
  Fx t;
  // The mixer starts closed, yet the key still sets it to 40.
  t.fake.mixer.open = false;
  t.press("KPMinus");
  EXPECT_EQ(t.fake.mixer.volume, mixer_value(40));
}

TEST(VolumeControl, MixerValuesArePercentOfFullScale) {
  EXPECT_EQ(mixer_value(0), 0);
  // 65535 × 45 / 100 = 29490.75, which comes out as 29491.
  EXPECT_EQ(mixer_value(45), 29491);
  EXPECT_EQ(mixer_value(100), 65535);
  // signed_text puts a space in front of a non-negative number and keeps the minus sign of a
  // negative one.
  EXPECT_EQ(signed_text(60), " 60");
  EXPECT_EQ(signed_text(-2), "-2");
}

// The dump shows the sliders and switches and each effect as the audio thread reads it.
TEST(EffectsDump, ShowsTheChainAsTheAudioThreadSeesIt) {
  Fx t;
  t.start_song();
  // F5 is one key step up, which the pitch effect shows as 1059 on both channels, the +1 entry of
  // the pitch key table.
  t.press("F5");
  t.press("Home");
  nlohmann::json j;
  dump_effects(t.f(), j);
  const auto& e = j["effects"];
  EXPECT_EQ(e["MasterVolume"], 29491);
  EXPECT_EQ(e["key"]["KeyStep"], 1);
  EXPECT_EQ(e["sound"]["EchoOn"], true);
  // The chain dump has one entry per loaded effect, 16 in load order: entry 0 is the pitch effect,
  // entry 13 is the echo, and entry 1 stays off.
  ASSERT_EQ(e["chain"].size(), 16u);
  EXPECT_EQ(e["chain"][0]["effect"], "PitchScale");
  EXPECT_EQ(e["chain"][0]["Enabled"], true);
  EXPECT_EQ(e["chain"][0]["properties"]["Pitch"], "1059,1059");
  EXPECT_EQ(e["chain"][13]["effect"], "EchoDelay");
  EXPECT_EQ(e["chain"][13]["properties"]["NumDelays"], "3");
  EXPECT_EQ(e["chain"][1]["Enabled"], false);
  // The program's dump line carries the same part.
  const nlohmann::json whole = dump_state(t.f());
  EXPECT_EQ(whole["effects"]["chain"][0]["properties"]["Pitch"], "1059,1059");
  EXPECT_NO_THROW((void)whole.dump());
  // Clearing the chain leaves an empty chain array in the dump.
  t.f().effects.chain.Clear();
  nlohmann::json none;
  dump_effects(t.f(), none);
  EXPECT_TRUE(none["effects"]["chain"].empty());
}

}  // namespace
}  // namespace vocari::effects
