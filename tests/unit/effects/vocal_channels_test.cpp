// Channel choice, plain stereo, vocal removal and the per-song preset on a real chain.
#include <gtest/gtest.h>

#include <ostream>

#include "fakes/temp_folder.h"
#include "unit/effects/effect_ops_fixture.h"

namespace vocari::effects {
namespace {

using Fx = EffectOpsFixture;

// The source channel both outputs play (-1: each its own, as recorded).
int playing(Fx& t) {
  // Reads the channel-order effect to tell which source channel reaches both speakers.
  auto& order = t.fx<dsp::ChannelOrder>(EffectChain::kChannelOrder);
  // A disabled channel-order effect passes both channels through as recorded.
  if (!order.Enabled()) return -1;
  // An enabled effect with the identity order also plays as recorded; F4 leaves it in this state.
  if (order.Order(0) == 0 && order.Order(1) == 1) return -1;
  EXPECT_EQ(order.Order(0), order.Order(1));  // one channel on both speakers, never a swapped pair
  return order.Order(0);
}

// One song-start case: the song's channel field, random play, LeadVocalMode, the source playing
// should return, and whether Stereo3DOn is expected.
struct PresetCase {
  const char* channel;
  bool random;
  int mode;    // LeadVocalMode
  int source;  // -1: both channels as recorded
  bool stereo;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
  *os << c.channel << (c.random ? ", random" : "") << ", mode " << c.mode;
}

class SongPreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(SongPreset, ChannelAtSongStart) {
  const PresetCase& c = GetParam();
  Fx t;
  // Random play and the vocal mode are set before start_song so the song start picks the channel
  // from them.
  t.f().RandomPlaying = c.random;
  t.f().settings.LeadVocalMode = static_cast<int16_t>(c.mode);
  t.start_song("/songs/a.mpg", c.channel);
  EXPECT_EQ(playing(t), c.source);
  EXPECT_EQ(t.fx_ops().channels.Stereo3DOn, c.stereo);
  EXPECT_EQ(t.status(), "");  // the preset leaves the status line empty
  // Stereo3DOn does not switch the 3D effect itself on in any case here.
  EXPECT_FALSE(t.at(EffectChain::kSound3D).Enabled());
}

// In mode 0, a 左 song plays channel 0 and a 右 song plays channel 1; mode 1 swaps them. In random
// play, a 右 song in mode 0 and any song in mode 1 play as recorded, and only mode 1 sets the
// stereo flag. A 左 song in random mode 0 keeps channel 0.
INSTANTIATE_TEST_SUITE_P(Effects, SongPreset,
                         ::testing::Values(PresetCase{"左", false, 0, 0, false},  // accompaniment left
                                           PresetCase{"右", false, 0, 1, false},  // accompaniment right
                                           PresetCase{"立體", false, 0, -1, true},
                                           PresetCase{"左", false, 1, 1, false},  // the artist's vocal
                                           PresetCase{"右", false, 1, 0, false}, PresetCase{"立體", false, 1, -1, true},
                                           PresetCase{"左", true, 0, 0, false},
                                           PresetCase{"右", true, 0, -1, false},  // random: as recorded
                                           PresetCase{"左", true, 1, -1, true}, PresetCase{"右", true, 1, -1, true},
                                           PresetCase{"立體", true, 0, -1, true}));

TEST(VocalChannels, ARightSongInRandomVocalModeBecomesStereo) {
  Fx t;
  t.f().RandomPlaying = true;
  t.f().settings.LeadVocalMode = 1;
  t.start_song("/songs/a.mpg", "右");
  // The song's channel field itself is rewritten to 立體, not only the playback.
  EXPECT_EQ(t.f().TxtSongKey4, "立體");
}

TEST(VocalChannels, F1OnALeftSongAlternatesVocalAndAccompaniment) {
  Fx t;
  t.start_song("/songs/a.mpg", "左");
  EXPECT_EQ(playing(t), 0);
  // F1 toggles between the two channels of a 左 song and shows its status with the title label
  // visible.
  t.press("F1");
  EXPECT_EQ(t.status(), "【原唱聲】 ");
  EXPECT_TRUE(t.f().LblTitle.Visible());
  EXPECT_EQ(playing(t), 1);
  // The channel slider follows the choice: it reads 2 while channel 1 plays.
  EXPECT_EQ(t.f().sldChannelOrder.Value, 2);
  t.press("F1");
  EXPECT_EQ(t.status(), "【伴唱聲】 ");
  EXPECT_EQ(playing(t), 0);
}

TEST(VocalChannels, F1OnARightSongPlaysTheLeftVocal) {
  Fx t;
  t.start_song("/songs/a.mpg", "右");
  EXPECT_EQ(playing(t), 1);
  // On a 右 song, the first F1 moves playback to channel 0.
  t.press("F1");
  EXPECT_EQ(t.status(), "【原唱聲】 ");
  EXPECT_EQ(playing(t), 0);
}

TEST(VocalChannels, F4PlaysBothTracksAndF4AgainSelectsAChannel) {
  Fx t;
  t.start_song("/songs/a.mpg", "左");
  // F4 enables the channel-order effect with the identity order, so both tracks play as recorded,
  // while the 3D effect stays off.
  t.press("F4");
  EXPECT_EQ(t.status(), "【立體聲】");
  EXPECT_EQ(playing(t), -1);
  EXPECT_TRUE(t.at(EffectChain::kChannelOrder).Enabled());
  EXPECT_FALSE(t.at(EffectChain::kSound3D).Enabled());
  // The second F4 selects a channel again; on a 左 song that is channel 1.
  t.press("F4");
  EXPECT_EQ(t.status(), "【原唱聲】 ");  // ChangeSong's message replaces the 3D one
  EXPECT_EQ(playing(t), 1);
}

TEST(VocalChannels, XFirstSelectsAccompanimentAndWritesTheModeToFontIni) {
  Fx t;
  t.f().settings.LeadVocalMode = 1;
  t.start_song("/songs/a.mpg", "右");
  EXPECT_EQ(playing(t), 0);  // vocal mode: the artist's vocal (left)
  // X flips LeadVocalMode, applies it to the playing song at once and saves it to the file at
  // deffile's path, which the test reads back through the fake temp folder.
  t.press("X");
  EXPECT_EQ(t.status(), "【伴唱模式】");
  EXPECT_EQ(playing(t), 1);
  EXPECT_EQ(t.f().settings.LeadVocalMode, 0);
  EXPECT_NE(fakes::TempFolder::read(t.f().deffile.path()).find("唱法=0"), std::string::npos);
  t.press("X");
  EXPECT_EQ(t.status(), "【原唱模式】");
  EXPECT_EQ(playing(t), 0);
  EXPECT_EQ(t.f().settings.LeadVocalMode, 1);
  EXPECT_NE(fakes::TempFolder::read(t.f().deffile.path()).find("唱法=1"), std::string::npos);
}

TEST(VocalChannels, XInVocalModeDuringRandomPlaySwitchesToStereo) {
  Fx t;
  t.f().RandomPlaying = true;
  t.start_song("/songs/a.mpg", "左");
  // In random play, vocal mode turns into stereo instead of a channel, as it does at song start.
  t.press("X");  // accompaniment
  t.press("X");  // vocal mode, random: stereo
  EXPECT_EQ(t.status(), "【立體模式】");
  EXPECT_TRUE(t.fx_ops().channels.Stereo3DOn);
  EXPECT_EQ(playing(t), -1);
}

// What the audio thread is given for vocal removal: phase inversion on both channels, the centre's
// band 0 .. 消除人聲 + 100 Hz given back, a light bass, and make-up gain.
TEST(VocalChannels, AltMWritesTheRemovalChainAndAltMAgainTakesItOff) {
  Fx t;
  t.start_song();
  t.press("Alt+M");
  EXPECT_EQ(t.status(), "【消除人聲】");
  // Check3 marks removal as on; the guard test below reads the same flag.
  EXPECT_TRUE(t.f().Check3);
  auto& phase = t.fx<dsp::PhaseInvert>(EffectChain::kPhaseInvert);
  EXPECT_TRUE(phase.Enabled());
  EXPECT_TRUE(phase.Invert(0));
  EXPECT_TRUE(phase.Invert(1));
  auto& band = t.fx<dsp::BandPass>(EffectChain::kBandPass);
  EXPECT_TRUE(band.Enabled());
  EXPECT_EQ(band.CutoffLow(0), 0.0f);
  // The upper edge is the setting plus 100 Hz. With the fixture's setting that is 600 on both
  // channels.
  EXPECT_EQ(band.CutoffHigh(0), 600.0f);
  EXPECT_EQ(band.CutoffHigh(1), 600.0f);
  // The light bass is set on the effect and mirrored on the slider.
  EXPECT_EQ(t.fx<dsp::TrueBass>(EffectChain::kTrueBass).Volume(0), 250);
  EXPECT_EQ(t.f().SldTrueBass.Value, 250);
  auto& amp = t.fx<dsp::DynamicAmplify>(EffectChain::kDynamicAmplify);
  EXPECT_TRUE(amp.Enabled());
  // The make-up gain's maximum, lower than the 10000 that Alt+F11 writes.
  EXPECT_EQ(amp.MaxAmplification(), 2000);
  t.press("Alt+M");
  EXPECT_EQ(t.status(), "【正常人聲】");
  // Ending removal leaves each of these seven effects off, including notch, down-mix and 3D.
  for (auto i : {EffectChain::kPhaseInvert, EffectChain::kBandPass, EffectChain::kTrueBass,
                 EffectChain::kDynamicAmplify, EffectChain::kNotch, EffectChain::kDownMix, EffectChain::kSound3D})
    EXPECT_FALSE(t.at(i).Enabled()) << i;
  EXPECT_TRUE(t.at(EffectChain::kCompressor).Enabled());  // the balancer stays on
}

TEST(VocalChannels, AltMDoesNothingWithNothingQueuedOrTheBackgroundVideoShowing) {
  Fx t;
  // With nothing queued, the key leaves Check3 off.
  t.press("Alt+M");
  EXPECT_FALSE(t.f().Check3);
  t.start_song("/songs/a.wav");
  // A WAV song with its background video showing also blocks the key.
  t.f().frmAVITestVisible = true;
  t.press("Alt+M");
  EXPECT_FALSE(t.f().Check3);
  EXPECT_FALSE(t.at(EffectChain::kPhaseInvert).Enabled());
}

// A song start resets everything the previous song switched on.
TEST(VocalChannels, TheSongPresetResetsTheEffectsAndTheSex) {
  Fx t;
  t.start_song();
  // Removal, echo, F5, F9, F4 and Check2 are all switched on before the next song, so the preset
  // can be seen to undo each one.
  t.press("Alt+M");
  t.press("Home");
  t.press("F5");
  t.press("F9");
  t.press("F4");
  t.f().Check2 = true;
  t.clear_queue();
  // The third argument is the song's sex; 女 leaves both male flags false.
  t.start_song("/songs/b.mpg", "右", "女");
  EXPECT_FALSE(t.f().Check3);
  EXPECT_FALSE(t.f().Check2);
  EXPECT_FALSE(t.at(EffectChain::kPhaseInvert).Enabled());
  EXPECT_FALSE(t.at(EffectChain::kEchoDelay).Enabled());
  EXPECT_FALSE(t.at(EffectChain::kPitchScale).Enabled());
  EXPECT_FALSE(t.at(EffectChain::kTempo).Enabled());
  EXPECT_EQ(t.f().sldTempo.Value, 1000);
  EXPECT_FALSE(t.fx_ops().channels.Stereo3DOn);
  // A 右 song in accompaniment mode plays channel 1 again, not the stereo that F4 chose.
  EXPECT_EQ(playing(t), 1);
  EXPECT_FALSE(t.f().KeyIsMale);
  EXPECT_FALSE(t.fx_ops().key.SongIsMale);
  auto& treble = t.fx<dsp::TrebleEnhancer>(EffectChain::kTrebleEnhancer);
  // The treble enhancer is on after the song start, with the settings below.
  EXPECT_TRUE(treble.Enabled());
  EXPECT_EQ(treble.Volume(0), 10000);
  EXPECT_EQ(treble.Volume(1), 10000);
  EXPECT_EQ(treble.Frequency(), 5);
  EXPECT_TRUE(treble.Separate());
  EXPECT_EQ(t.fake.mixer.volume, 29491);  // the song's volume, 45 %
}

}  // namespace
}  // namespace vocari::effects
