// Sing-along on the fake microphone: the key's guards and messages, the threshold switching
// both ways onto the right channel of "左" and "右" songs, a missing device, and the resets.
#include <gtest/gtest.h>

#include "unit/recording/recording_fixture.h"

namespace vocari::recording {
namespace {

using Fx = RecordingFixture;

TEST(Microphone, SwitchedOffInTheDefinitionFileOnlySaysSo) {
  Fx t;
  t.f().settings.ContinueSingingEnabled = false;
  t.play_song();
  t.press("Ctrl+U");
  EXPECT_EQ(t.status(), "【定義檔接唱: 關閉】");
  EXPECT_FALSE(t.f().mic.MicSingAlongOn);
  EXPECT_EQ(t.fake.wave_in.starts, 0);
}

TEST(Microphone, KeyDoesNothingForKarSongsOrAnEmptyQueue) {
  for (const char* path : {"", "/songs/k.kar"}) {
    Fx t;
    if (*path) t.play_song("左", 200.0, path);
    t.press("Ctrl+U");
    EXPECT_FALSE(t.f().mic.MicSingAlongOn) << path;
    EXPECT_EQ(t.fake.wave_in.starts, 0) << path;
  }
}

struct SwitchCase {
  const char* channel;
  int accompaniment;  // source channel
};

class MicrophoneSwitching : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(MicrophoneSwitching, LoudSingerGetsTheAccompanimentQuietOneTheArtist) {
  const SwitchCase c = GetParam();
  Fx t;
  t.play_song(c.channel);
  t.press("Ctrl+U");
  EXPECT_EQ(t.status(), "【啟動接唱】");
  EXPECT_TRUE(t.f().mic.MicSingAlongOn);
  EXPECT_TRUE(t.f().Check4);
  EXPECT_TRUE(t.fake.wave_in.started);
  EXPECT_TRUE(t.f().TmrMic.Enabled());
  auto& order = t.fx<dsp::ChannelOrder>(effects::EffectChain::kChannelOrder);

  struct Step {
    int peak;
    const char* caption;
    bool singer;
  };
  const Step steps[] = {{5, "【歌星接唱5】", false},
                        {21, "【自己接唱21】", true},
                        {20, "【歌星接唱20】", false},
                        {128, "【自己接唱128】", true}};
  for (const Step& s : steps) {
    t.fake.wave_in.window(s.peak);
    t.wait(0.1);
    const int source = s.singer ? c.accompaniment : 1 - c.accompaniment;
    EXPECT_EQ(t.f().LblTitle3.text(), s.caption) << c.channel;
    EXPECT_TRUE(t.f().LblTitle3.Visible());
    EXPECT_EQ(t.f().mic.TxTMicVolume, std::to_string(s.peak));
    EXPECT_TRUE(order.Enabled());
    EXPECT_EQ(order.Order(0), source) << c.channel << " " << s.peak;
    EXPECT_EQ(order.Order(1), source) << c.channel << " " << s.peak;
  }
  // No new window: nothing is compared again (the caption keeps the last one).
  order.Order(0, 1 - order.Order(0));
  t.wait(1.0);
  EXPECT_NE(order.Order(0), order.Order(1)) << "a tick without a new window touches nothing";

  t.press("Ctrl+U");
  EXPECT_EQ(t.status(), "【關閉接唱】");
  EXPECT_FALSE(t.f().Check4);
  EXPECT_FALSE(t.fake.wave_in.started);
  EXPECT_FALSE(t.f().TmrMic.Enabled());
  EXPECT_FALSE(t.f().LblTitle3.Visible());
}

INSTANTIATE_TEST_SUITE_P(Channels, MicrophoneSwitching, ::testing::Values(SwitchCase{"左", 0}, SwitchCase{"右", 1}));

// Without a device the sensing is on but every tick returns at once; a device that goes away
// during the song does the same.
TEST(Microphone, MissingOrVanishedDeviceNeverStallsTheLoop) {
  for (const bool present : {false, true}) {
    Fx t;
    t.fake.wave_in.present = present;
    t.play_song();
    t.press("Ctrl+U");
    EXPECT_TRUE(t.f().Check4);
    EXPECT_EQ(t.fake.wave_in.started, present);
    t.fake.wave_in.lost = true;
    t.fake.wave_in.window(90);
    const long before = t.ms();
    t.wait(2.0);
    EXPECT_EQ(t.ms() - before, 2000);
    EXPECT_EQ(t.f().mic.TxTMicVolume, "") << present;
    t.press("Ctrl+K");  // other keys still work
    EXPECT_TRUE(t.f().recorder.RecordingOn);
  }
}

TEST(Microphone, SongStartEndsSingAlongAndKeyNormalStopsTheInput) {
  Fx t;
  t.play_song();
  t.press("Ctrl+U");
  t.clear_queue();
  t.play_song("右", 200.0, "/songs/b.mpg");
  EXPECT_FALSE(t.f().mic.MicSingAlongOn);
  EXPECT_FALSE(t.f().Check4);
  EXPECT_FALSE(t.fake.wave_in.started);
  EXPECT_FALSE(t.f().TmrMic.Enabled());
  EXPECT_FALSE(t.f().LblTitle3.Visible());

  t.press("Ctrl+U");
  ASSERT_TRUE(t.fake.wave_in.started);
  t.press("F7");
  EXPECT_FALSE(t.f().Check4);
  EXPECT_FALSE(t.fake.wave_in.started);
  EXPECT_TRUE(t.f().mic.MicSingAlongOn) << "KeyNormal leaves the switch";
  EXPECT_TRUE(t.f().TmrMic.Enabled());
  t.fake.wave_in.window(100);
  t.wait(0.5);
  EXPECT_EQ(t.f().mic.TxTMicVolume, "") << "the tick does nothing once Check4 is clear";
  // The next press switches it off, the one after on again.
  t.press("Ctrl+U");
  EXPECT_EQ(t.status(), "【關閉接唱】");
  t.press("Ctrl+U");
  EXPECT_EQ(t.status(), "【啟動接唱】");
}

}  // namespace
}  // namespace vocari::recording
