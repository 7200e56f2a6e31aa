// Switching an effect or changing a gain on a steady sine must not click: the largest step from one
// sample to the next around the change stays within the largest step of the steady signals on
// either side of it (the sine before and the sine after), plus a small tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"
#include "signal_tools.h"

namespace vocari::dsp::testing {
namespace {

// The change falls half a second in, leaving that much steady signal before it, and kLength leaves
// a full second after it for the settled window at the end.
constexpr double kChangeAt = 0.5;  // seconds
constexpr double kLength = 1.5;

// Largest sample-to-sample step on either channel over [from, to) seconds.
double max_step(const Stereo& s, double from, double to) {
  // Starting one frame past the window's first frame keeps i - 1 inside the window, and b is
  // clamped to the signal's length; an empty or inverted window returns 0.
  const int a = static_cast<int>(from * kRate) + 1, b = std::min(s.frames(), static_cast<int>(to * kRate));
  double step = 0;
  for (int i = a; i < b; ++i) {
    for (int ch = 0; ch < 2; ++ch) step = std::max(step, double{std::fabs(s.at(i, ch) - s.at(i - 1, ch))});
  }
  return step;
}

// A tone of freq Hz with per-channel peak amplitudes left and right, an optional setup run before
// any audio (null keeps the chain as loaded), and the change applied once between two blocks.
struct ClickCase {
  std::string name;
  double freq;
  float left, right;
  std::function<void(LoadedChain&)> before;  // settings of the steady signal before the change
  std::function<void(LoadedChain&)> change;  // what a key writes, between two blocks
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickFree : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickFree, LargestStepStaysWithinTheSteadySignals) {
  const ClickCase& t = GetParam();
  LoadedChain c;
  if (t.before) t.before(c);
  Stereo s = tone(t.freq, kLength, t.left, t.right);
  // Rounding down to a multiple of 512 makes the loop below hit i == change exactly, so the change
  // lands between two blocks; for example 22050 frames becomes 43 * 512 = 22016.
  const int change = static_cast<int>(kChangeAt * kRate) / 512 * 512;  // at a block boundary
  for (int i = 0; i < s.frames(); i += 512) {
    if (i == change) t.change(c);
    // Audio is interleaved stereo, hence two floats per frame in the offset; the last block is
    // shorter when the length is not a multiple of 512.
    c.filter.process(s.data.data() + static_cast<std::size_t>(i) * 2, std::min(512, s.frames() - i));
  }
  const double at = static_cast<double>(change) / kRate;
  // The bound is the larger of the steady step before the change and over the last 100 ms, so a
  // change that makes the output louder or brighter is judged against its own settled output.
  const double steady = std::max(max_step(s, at - 0.1, at), max_step(s, kLength - 0.1, kLength));
  // Starts 10 ms before the change and runs to the end, covering the switch, any ramp after it and
  // the settled tail.
  const double around = max_step(s, at - 0.01, kLength);
  // A silent output would shrink the bound to the 0.003 alone.
  ASSERT_GT(steady, 0.0);
  // With a steady step of 0.1, the steps around the change may reach 0.1 * 1.05 + 0.003 = 0.108.
  EXPECT_LE(around, steady * 1.05 + 0.003) << "steady step " << steady;
}

// A ratio of 1000 also switches the effect off, so KeyOff checks the fade-out rather than a new
// ratio.
void pitch(LoadedChain& c, int ratio) {
  c.at<PitchScale>(kPitch).Pitch(0, ratio);
  c.at<PitchScale>(kPitch).Pitch(1, ratio);
  c.at<PitchScale>(kPitch).Enabled(ratio != 1000);
}
// The routing effect is left on; order(c, 0, 1) sends each channel to itself, which PlainStereo
// uses to come back from one channel on both.
void order(LoadedChain& c, int left, int right) {
  c.at<ChannelOrder>(kOrder).Enabled(true);
  c.at<ChannelOrder>(kOrder).Order(0, left);
  c.at<ChannelOrder>(kOrder).Order(1, right);
}
// Writing 0 switches the effect off, which BassOff relies on.
void bass(LoadedChain& c, int v) {
  c.at<TrueBass>(kBass).Volume(0, v);
  c.at<TrueBass>(kBass).Volume(1, v);
  c.at<TrueBass>(kBass).Enabled(v != 0);
}
void treble(LoadedChain& c, int v) {
  auto& t = c.at<TrebleEnhancer>(kTreble);
  t.Enabled(true);
  t.Volume(2, v);
  t.Frequency(5);
  t.Separate(true);
}
void balancer(LoadedChain& c, bool on) {
  auto& k = c.at<Compressor>(kCompressor);
  k.Enabled(on);
  k.AttackTime(5.0f);
  k.DecayTime(10.0f);
  k.ThresholdDB(-15.0f);
  k.Ratio(10.0f);
  k.GainDB(2.0f);
}
void amplifier(LoadedChain& c, bool on) {
  auto& a = c.at<DynamicAmplify>(kDynAmp);
  a.AttackTime(1000);
  a.ReleaseTime(1);
  a.Enabled(on);
  a.MaxAmplification(10000);
}
void echo(LoadedChain& c, bool on) {
  auto& e = c.at<EchoDelay>(kEcho);
  e.Enabled(on);
  e.Delay(1500);
  e.DelayAmp(5000);
  e.NumDelays(3);
  e.Highpass(true);
}
// The vocal-removal key: phase inversion, bass, band-pass back of the low end, amplification.
void vocal_removal(LoadedChain& c, bool on) {
  // Switching off only disables these slots through the generic interface; their settings stay as
  // the on path wrote them.
  if (!on) {
    for (int i : {kDynAmp, k3D, kBandPass, kBass, kNotch, kDownMix, kPhase})
      c.filter.FilterInterface(i)->Enabled(false);
    return;
  }
  c.at<PhaseInvert>(kPhase).Enabled(true);
  c.at<PhaseInvert>(kPhase).Invert(0, true);
  c.at<PhaseInvert>(kPhase).Invert(1, true);
  bass(c, 250);
  c.at<BandPass>(kBandPass).Enabled(true);
  c.at<BandPass>(kBandPass).CutoffLow(2, 0.0f);
  c.at<BandPass>(kBandPass).CutoffHigh(2, 600.0f);
  c.at<DynamicAmplify>(kDynAmp).Enabled(true);
  c.at<DynamicAmplify>(kDynAmp).AttackTime(1000);
  c.at<DynamicAmplify>(kDynAmp).MaxAmplification(2000);
  c.at<DynamicAmplify>(kDynAmp).ReleaseTime(1);
}
// The effect stays enabled at any level; GainUp moves from 1000 to 2500.
void amplify(LoadedChain& c, int v) {
  c.at<Amplify>(kAmplify).Enabled(true);
  c.at<Amplify>(kAmplify).Volume(2, v);
}
void enable(LoadedChain& c, int index, bool on) { c.filter.FilterInterface(index)->Enabled(on); }

// A 1 kHz tone repeats in phase at the echo's 150 ms; the two channels differ so that routing and
// phase inversion change the sound.
const ClickCase kCases[] = {
    {"KeyOn", 1000, 0.5f, 0.3f, nullptr, [](LoadedChain& c) { pitch(c, 1189); }},
    {"KeyOff", 1000, 0.5f, 0.3f, [](LoadedChain& c) { pitch(c, 890); }, [](LoadedChain& c) { pitch(c, 1000); }},
    {"BalancerOn", 1000, 0.5f, 0.3f, nullptr, [](LoadedChain& c) { balancer(c, true); }},
    {"BalancerOff", 1000, 0.5f, 0.3f, [](LoadedChain& c) { balancer(c, true); },
     [](LoadedChain& c) { balancer(c, false); }},
    {"Stereo3DOn", 1000, 0.5f, 0.1f, nullptr,
     [](LoadedChain& c) {
       c.at<Sound3D>(k3D).Volume(20000);
       enable(c, k3D, true);
     }},
    {"Stereo3DStrength", 1000, 0.5f, 0.1f, [](LoadedChain& c) { enable(c, k3D, true); },
     [](LoadedChain& c) { c.at<Sound3D>(k3D).Volume(30000); }},
    {"OneChannelOn", 1000, 0.5f, 0.2f, nullptr, [](LoadedChain& c) { order(c, 1, 1); }},
    {"ChannelSwitch", 1000, 0.5f, 0.2f, [](LoadedChain& c) { order(c, 0, 0); }, [](LoadedChain& c) { order(c, 1, 1); }},
    {"PlainStereo", 1000, 0.5f, 0.2f, [](LoadedChain& c) { order(c, 1, 1); }, [](LoadedChain& c) { order(c, 0, 1); }},
    {"BassOn", 100, 0.4f, 0.4f, nullptr, [](LoadedChain& c) { bass(c, 2333); }},
    {"BassOff", 100, 0.4f, 0.4f, [](LoadedChain& c) { bass(c, 7000); }, [](LoadedChain& c) { bass(c, 0); }},
    {"BassLevel", 100, 0.4f, 0.4f, [](LoadedChain& c) { bass(c, 250); }, [](LoadedChain& c) { bass(c, 7000); }},
    {"TrebleLevel", 6000, 0.3f, 0.3f, [](LoadedChain& c) { treble(c, 2000); },
     [](LoadedChain& c) { treble(c, 20000); }},
    {"DownMixOn", 1000, 0.5f, 0.1f, nullptr, [](LoadedChain& c) { enable(c, kDownMix, true); }},
    {"VocalRemovalOn", 1000, 0.5f, 0.2f, nullptr, [](LoadedChain& c) { vocal_removal(c, true); }},
    {"VocalRemovalOff", 1000, 0.5f, 0.2f, [](LoadedChain& c) { vocal_removal(c, true); },
     [](LoadedChain& c) { vocal_removal(c, false); }},
    {"AmplifierOn", 1000, 0.05f, 0.05f, nullptr, [](LoadedChain& c) { amplifier(c, true); }},
    {"AmplifierOff", 1000, 0.05f, 0.05f, [](LoadedChain& c) { amplifier(c, true); },
     [](LoadedChain& c) { amplifier(c, false); }},
    {"EchoOn", 1000, 0.3f, 0.3f, nullptr, [](LoadedChain& c) { echo(c, true); }},
    {"EchoOff", 1000, 0.3f, 0.3f, [](LoadedChain& c) { echo(c, true); }, [](LoadedChain& c) { echo(c, false); }},
    {"GainUp", 1000, 0.3f, 0.3f, [](LoadedChain& c) { amplify(c, 1000); }, [](LoadedChain& c) { amplify(c, 2500); }},
    {"NotchOn", 900, 0.5f, 0.5f, nullptr, [](LoadedChain& c) { enable(c, kNotch, true); }},
    {"LowPassOn", 1000, 0.5f, 0.5f, nullptr, [](LoadedChain& c) { enable(c, kLowPass, true); }},
};

// Each instance is named by its case name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Effects, ClickFree, ::testing::ValuesIn(kCases), [](const auto& p) { return p.param.name; });

}  // namespace
}  // namespace vocari::dsp::testing
