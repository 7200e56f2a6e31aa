// Each effect measured on synthetic signals through the loaded chain, with the settings the player
// writes where it writes any.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "signal_tools.h"

namespace vocari::dsp::testing {
namespace {

// Gain in dB that the chain gives a tone of `freq` Hz (amplitude `level`, both channels, measured on
// the left over the last second of two).
double tone_gain_db(LoadedChain& c, double freq, float level = 0.25f) {
  // Two seconds of tone measured over the second one only, so fade-in ramps and filter start-up
  // are left out; only the left channel is compared.
  Stereo s = tone(freq, 2.0, level, level);
  const double before = rms(s, 0, 1.0, 2.0);
  c.run(s);
  // The output-to-input RMS ratio in dB: doubling gives about 6.02, which the amplify case
  // brackets with 5.9 to 6.1.
  return db(rms(s, 0, 1.0, 2.0) / before);
}

struct ToneCase {
  std::string name;
  std::function<void(LoadedChain&)> setup;
  double freq;
  double min_db, max_db;
};

class ToneGain : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneGain, MeasuredOnTheOutput) {
  const ToneCase& t = GetParam();
  LoadedChain c;
  t.setup(c);
  const double g = tone_gain_db(c, t.freq);
  EXPECT_GE(g, t.min_db) << t.name;
  EXPECT_LE(g, t.max_db) << t.name;
}

// Both channels get the same level, and 0 switches the effect off.
void bass(LoadedChain& c, int v) {  // as the bass apply step writes it
  auto& b = c.at<TrueBass>(kBass);
  b.Volume(0, v);
  b.Volume(1, v);
  b.Enabled(v != 0);
}

void treble(LoadedChain& c) {  // as the treble apply step writes it, with the demo level
  auto& t = c.at<TrebleEnhancer>(kTreble);
  t.Enabled(true);
  t.Volume(2, 10000);
  t.Frequency(5);
  t.Separate(true);
}

// Cutoffs are in Hz; the band-pass cases use 300 to 3400 and the vocal removal 0 to 600.
void band(LoadedChain& c, float low, float high) {
  auto& b = c.at<BandPass>(kBandPass);
  b.Enabled(true);
  b.CutoffLow(2, low);
  b.CutoffHigh(2, high);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, ToneGain,
    ::testing::Values(
        ToneCase{"bass 8000 raises 60 Hz", [](LoadedChain& c) { bass(c, 8000); }, 60, 6.5, 8.1},
        ToneCase{"bass 8000 leaves 1 kHz", [](LoadedChain& c) { bass(c, 8000); }, 1000, -1, 1},
        ToneCase{"treble raises 8 kHz", treble, 8000, 4, 6.1}, ToneCase{"treble leaves 200 Hz", treble, 200, -0.5, 0.5},
        ToneCase{"band-pass keeps its band", [](LoadedChain& c) { band(c, 300, 3400); }, 1000, -0.5, 0.5},
        ToneCase{"band-pass cuts below", [](LoadedChain& c) { band(c, 300, 3400); }, 100, -200, -30},
        ToneCase{"band-pass cuts above", [](LoadedChain& c) { band(c, 300, 3400); }, 10000, -200, -30},
        ToneCase{"notch removes 1 kHz", [](LoadedChain& c) { c.at<Notch>(kNotch).Enabled(true); }, 1000, -200, -30},
        ToneCase{"notch leaves 200 Hz", [](LoadedChain& c) { c.at<Notch>(kNotch).Enabled(true); }, 200, -0.5, 0},
        ToneCase{"high-pass cuts 15 Hz", [](LoadedChain& c) { c.at<PassFilter>(kHighPass).Enabled(true); }, 15, -200,
                 -15},
        ToneCase{"high-pass leaves 1 kHz", [](LoadedChain& c) { c.at<PassFilter>(kHighPass).Enabled(true); }, 1000,
                 -0.1, 0.1},
        ToneCase{"low-pass leaves 1 kHz", [](LoadedChain& c) { c.at<PassFilter>(kLowPass).Enabled(true); }, 1000, -0.1,
                 0.1},
        ToneCase{"low-pass cuts 20 kHz", [](LoadedChain& c) { c.at<PassFilter>(kLowPass).Enabled(true); }, 20000, -200,
                 -6},
        ToneCase{"amplify 2000 doubles",
                 [](LoadedChain& c) {
                   c.at<Amplify>(kAmplify).Enabled(true);
                   c.at<Amplify>(kAmplify).Volume(2, 2000);
                 },
                 1000, 5.9, 6.1}),
    [](const auto& p) {
      // gtest accepts only letters, digits and underscores in a parameter name, so every other
      // character becomes '_': "bass 8000 raises 60 Hz" becomes "bass_8000_raises_60_Hz".
      std::string n = p.param.name;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// The vocal removal as the player switches it on (demo 消除人聲 500: band 0 .. 600 Hz).
void vocal_removal(LoadedChain& c) {
  auto& phase = c.at<PhaseInvert>(kPhase);
  phase.Enabled(true);
  phase.Invert(0, true);
  phase.Invert(1, true);
  bass(c, 250);
  // The vocal-cut level 500 plus a fixed 100 gives the top of the 0 to 600 Hz band.
  band(c, 0, 500 + 100);
  auto& amp = c.at<DynamicAmplify>(kDynAmp);
  amp.Enabled(true);
  amp.AttackTime(1000);
  amp.MaxAmplification(2000);
  amp.ReleaseTime(1);
}

struct VocalCase {
  const char* name;
  double freq;
  float left, right;
  double min_db, max_db;  // gain on the left output
};

class VocalRemoval : public ::testing::TestWithParam<VocalCase> {};

TEST_P(VocalRemoval, CancelsTheCentreAndKeepsTheRest) {
  const VocalCase& v = GetParam();
  LoadedChain c;
  vocal_removal(c);
  Stereo s = tone(v.freq, 3.0, v.left, v.right);
  // A longer tone than tone_gain_db uses, measured over its last second only.
  const double before = rms(s, 0, 2.0, 3.0);
  c.run(s);
  const double g = db(rms(s, 0, 2.0, 3.0) / before);
  EXPECT_GE(g, v.min_db) << v.name;
  EXPECT_LE(g, v.max_db) << v.name;
}

// Named by index because the case names contain spaces. A tone equal in both channels must drop at
// least 30 dB, while a hard-left 1 kHz tone and an 80 Hz centre tone stay within 3 dB of their
// input.
INSTANTIATE_TEST_SUITE_P(Effects, VocalRemoval,
                         ::testing::Values(VocalCase{"centre 1 kHz voice", 1000, 0.5f, 0.5f, -200, -30},
                                           VocalCase{"hard-left 1 kHz", 1000, 0.5f, 0.0f, -3, 3},
                                           VocalCase{"centre 80 Hz bass", 80, 0.5f, 0.5f, -3, 3}),
                         [](const auto& p) { return "case" + std::to_string(p.index); });

TEST(ChannelOrder, OneSourceChannelOnBothOutputsAndBack) {
  LoadedChain c;
  auto& order = c.at<ChannelOrder>(kOrder);
  order.Enabled(true);
  Stereo s = tone(440, 0.2, 0.5f, 0.0f);                    // left only
  for (int i = 0; i < s.frames(); ++i) s.at(i, 1) = 0.25f;  // right: a constant
  const Stereo in = s;
  struct Case {
    int source;
    int expect_from;
  };
  // Source 0 is the left input and 1 the right; both outputs must equal that input sample for
  // sample, exactly.
  for (Case k : {Case{0, 0}, Case{1, 1}}) {  // order 1: left on both; order 2: right on both
    order.Order(0, k.source);
    order.Order(1, k.source);
    Stereo out = in;
    c.run(out);
    // Checked from one ramp in, once the routing has faded in, on every 97th frame.
    for (int i = kRamp; i < out.frames(); i += 97) {
      ASSERT_EQ(out.at(i, 0), in.at(i, k.expect_from));
      ASSERT_EQ(out.at(i, 1), in.at(i, k.expect_from));
    }
  }
  // The 3D switch routes each channel to itself: the stereo pair comes back, after one ramp.
  order.Order(0, 0);
  order.Order(1, 1);
  Stereo out = in;
  c.run(out);
  // Compares everything from one ramp onward, after the return to per-channel routing has settled.
  EXPECT_EQ(from_frame(out, kRamp), from_frame(in, kRamp));
}

TEST(Sound3D, WidensTheSideAndKeepsTheCentre) {
  LoadedChain c;
  auto& wide = c.at<Sound3D>(k3D);
  wide.Enabled(true);
  wide.Volume(10000);  // side x2
  Stereo centre = tone(500, 0.5, 0.3f, 0.3f);
  Stereo side = tone(500, 0.5, 0.3f, -0.3f);
  c.run(centre);
  c.run(side);
  // 0.3/sqrt(2) is the RMS of a sine with peak 0.3. The centre tone (L = R) has no side and must
  // pass at 0 dB; the side tone (L = -R) is all side, so doubling it gives +6.02 dB.
  EXPECT_NEAR(db(rms(centre, 0, 0.1, 0.5) / (0.3 / std::sqrt(2.0))), 0.0, 0.01);
  EXPECT_NEAR(db(rms(side, 0, 0.1, 0.5) / (0.3 / std::sqrt(2.0))), 6.02, 0.01);
}

TEST(DownMix, BothOutputsCarryTheMean) {
  LoadedChain c;
  c.at<DownMix>(kDownMix).Enabled(true);
  Stereo s = tone(300, 0.1, 0.6f, 0.2f);
  c.run(s);
  for (int i = kRamp; i < s.frames(); i += 50) {
    EXPECT_EQ(s.at(i, 0), s.at(i, 1));
    // In-phase sines of 0.6 and 0.2 average to one of 0.4; the expected value assumes tone starts
    // at phase zero.
    EXPECT_NEAR(s.at(i, 0), 0.4 * std::sin(2 * std::numbers::pi * 300 * i / kRate), 1e-5);
  }
}

TEST(EchoDelay, RepeatsAnImpulseNumDelaysTimesWithFallingLevel) {
  for (int repeats : {1, 3, 5}) {
    LoadedChain c;
    auto& echo = c.at<EchoDelay>(kEcho);
    echo.Enabled(true);  // as the echo apply step writes it
    echo.Delay(1500);
    echo.DelayAmp(5000);
    echo.NumDelays(repeats);
    echo.Highpass(false);
    Stereo s;
    // Two seconds of silence, room for five repeats 150 ms apart after the impulse.
    s.data.assign(static_cast<std::size_t>(kRate) * 2 * 2, 0.0f);
    const int at = 2 * kRamp;  // after the echo has faded in
    s.at(at, 0) = 1.0f;
    s.at(at, 1) = 1.0f;
    c.run(s);
    const int delay = 1500 * kRate / 10000;  // 150 ms
    int found = 0;
    float last = 1.0f;
    for (int i = 0; i < s.frames(); ++i) {
      // Every non-zero left sample other than the impulse counts as a repeat and must sit a whole
      // number of delays after it.
      if (i == at || s.at(i, 0) == 0.0f) continue;
      ++found;
      ASSERT_EQ((i - at) % delay, 0) << "repeat off the delay grid at " << i;
      EXPECT_LT(s.at(i, 0), last);
      // DelayAmp 5000 is expected to halve each repeat: the k-th repeat is 0.5^k, so the third is
      // 0.125.
      EXPECT_NEAR(s.at(i, 0), std::pow(0.5, (i - at) / delay), 1e-6);
      last = s.at(i, 0);
    }
    EXPECT_EQ(found, repeats);
  }
}

TEST(EchoDelay, HighpassKeepsBassOutOfTheRepeats) {
  LoadedChain c;
  auto& echo = c.at<EchoDelay>(kEcho);
  echo.Enabled(true);
  echo.NumDelays(3);
  echo.Highpass(true);
  // With Highpass on, the repeats add under 0.5 dB to a 40 Hz tone and over 1 dB to a 4 kHz tone;
  // delay and level keep their defaults here.
  EXPECT_LT(tone_gain_db(c, 40), 0.5);    // repeats of 40 Hz nearly gone
  EXPECT_GT(tone_gain_db(c, 4000), 1.0);  // repeats of 4 kHz add up
}

// The balancer's settings: attack 5 ms, decay 10 ms, ratio 10, no make-up gain.
TEST(Compressor, LowersALoudPassageByItsRatioAboveTheThreshold) {
  struct Case {
    float threshold, ratio, gain;
    float level;  // peak amplitude of the tone
  };
  for (Case k : {Case{-20, 10, 0, 0.5f}, Case{-10, 4, 0, 0.9f}, Case{-20, 10, 3, 0.5f}, Case{-20, 10, 0, 0.05f}}) {
    LoadedChain c;
    auto& comp = c.at<Compressor>(kCompressor);
    comp.Enabled(true);
    comp.AttackTime(5);
    comp.DecayTime(10);
    comp.ThresholdDB(k.threshold);
    comp.Ratio(k.ratio);
    comp.GainDB(k.gain);
    const double over = db(k.level) - k.threshold;
    // Level above the threshold is divided by the ratio. For threshold -20, ratio 10 and peak 0.5
    // (-6.02 dB): over = 13.98, expected 1.40 - 13.98 = -12.58 dB; a peak of 0.05 (-26 dB) is
    // below the threshold and expects only the gain.
    const double expected = (over > 0 ? over / k.ratio - over : 0.0) + k.gain;
    EXPECT_NEAR(tone_gain_db(c, 1000, k.level), expected, 1.0) << k.threshold << " " << k.ratio << " " << k.level;
  }
}

TEST(DynamicAmplify, RaisesAQuietPassageUpToItsMaximum) {
  struct Case {
    int max;
    float level;
    double expected_db;
  };
  // The expected values fit a gain of 0.5/level, capped at MaxAmplification/1000 and never below
  // 1: 0.01 with 10000 gets x10 (20 dB), 0.1 gets x5 (13.98 dB), and 0.7 stays at 0 dB.
  for (Case k : {Case{2000, 0.01f, 6.02}, Case{10000, 0.01f, 20.0}, Case{10000, 0.1f, 13.98}, Case{2000, 0.7f, 0.0}}) {
    LoadedChain c;
    auto& amp = c.at<DynamicAmplify>(kDynAmp);
    amp.Enabled(true);
    amp.AttackTime(1000);
    amp.ReleaseTime(1);
    amp.MaxAmplification(k.max);
    Stereo s = tone(1000, 6.0, k.level, k.level);
    // Measured over the last of six seconds, after the gain has settled.
    const double before = rms(s, 0, 5.0, 6.0);
    c.run(s);
    EXPECT_NEAR(db(rms(s, 0, 5.0, 6.0) / before), k.expected_db, 0.5) << k.max << " " << k.level;
  }
}

TEST(DynamicAmplify, ALoudOnsetAfterQuietNeverClips) {
  LoadedChain c;
  auto& amp = c.at<DynamicAmplify>(kDynAmp);
  amp.Enabled(true);
  amp.AttackTime(1000);
  amp.ReleaseTime(1);
  amp.MaxAmplification(10000);
  Stereo s = tone(1000, 4.0, 0.01f, 0.01f);
  // After three quiet seconds the tone jumps by a factor of 90 to a peak of 0.9; a gain still
  // raised from the quiet part would push it past 1.
  for (int i = 3 * kRate; i < s.frames(); ++i) s.at(i, 0) = s.at(i, 1) = s.at(i, 0) * 90.0f;
  c.run(s);
  float peak = 0;
  for (float v : s.data) peak = std::max(peak, std::fabs(v));
  // Every sample of both channels counts toward the peak.
  EXPECT_LE(peak, 1.0f);
}

}  // namespace
}  // namespace vocari::dsp::testing
