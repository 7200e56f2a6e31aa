// The DSP filter's main interface, pass-through and the hand-over between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "effects/dsp/dynamics_effects.h"
#include "effects/dsp/filter_effects.h"
#include "effects/dsp/mix_effects.h"
#include "effects/dsp/pitch_scale.h"
#include "signal_tools.h"

namespace vocari::dsp::testing {
namespace {

Stereo noise(int frames, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.9f, 0.9f);
  Stereo s;
  s.data.resize(static_cast<std::size_t>(frames) * 2);
  for (float& v : s.data) v = d(rng);
  return s;
}

TEST(DspFilter, LoadsTheChainInOrderWithEveryEffectOff) {
  LoadedChain c;
  ASSERT_EQ(c.filter.FilterCount(), 16);
  for (int i = 0; i < 16; ++i) {
    ASSERT_NE(c.filter.FilterInterface(i), nullptr);
    EXPECT_EQ(static_cast<int>(c.filter.FilterInterface(i)->type()), kChainOrder[i]) << i;
    EXPECT_FALSE(c.filter.FilterInterface(i)->Enabled());
  }
  EXPECT_EQ(c.filter.FilterInterface(16), nullptr);
  EXPECT_EQ(c.filter.FilterInterface(-1), nullptr);
  EXPECT_TRUE(c.filter.DisableSaving());
}

TEST(DspFilter, AddFilterInsertsAtPositionAndRejectsUnknownCodes) {
  DspFilter f;
  EXPECT_TRUE(f.AddFilter(-1, 1));
  EXPECT_TRUE(f.AddFilter(0, 15));
  EXPECT_TRUE(f.AddFilter(99, 5));
  EXPECT_FALSE(f.AddFilter(-1, 8));  // no effect has code 8
  EXPECT_FALSE(f.AddFilter(-1, 0));
  ASSERT_EQ(f.FilterCount(), 3);
  EXPECT_EQ(f.FilterInterface(0)->type(), EffectType::PitchScale);
  EXPECT_EQ(f.FilterInterface(1)->type(), EffectType::Amplify);
  EXPECT_EQ(f.FilterInterface(2)->type(), EffectType::DownMix);
  f.RemoveAllFilters();
  EXPECT_EQ(f.FilterCount(), 0);
  EXPECT_EQ(f.FilterInterface(0), nullptr);
}

// Every effect switched off passes audio bit for bit, also after having been on with odd settings.
TEST(DspFilter, DisabledEffectsAreBitExact) {
  LoadedChain c;
  const Stereo input = noise(kRate, 7);
  Stereo out = input;
  c.run(out, 333);
  EXPECT_EQ(0, std::memcmp(out.data.data(), input.data.data(), input.data.size() * sizeof(float)));

  for (int i = 0; i < 16; ++i) c.filter.FilterInterface(i)->Enabled(true);
  c.at<PhaseInvert>(10).Invert(0, true);
  c.at<TrueBass>(5).Volume(2, 6000);
  c.at<ChannelOrder>(4).Order(0, 1);
  Stereo on = input;
  c.run(on);
  EXPECT_NE(0, std::memcmp(on.data.data(), input.data.data(), input.data.size() * sizeof(float)));

  // Switched off, each effect fades out over one ramp; after it the audio is untouched again.
  for (int i = 0; i < 16; ++i) c.filter.FilterInterface(i)->Enabled(false);
  Stereo fading = input;
  c.filter.process(fading.data.data(), kRamp);
  EXPECT_NE(0, std::memcmp(fading.data.data(), input.data.data(), kRamp * 2 * sizeof(float)));
  Stereo off = input;
  c.run(off, 1000);
  EXPECT_EQ(0, std::memcmp(off.data.data(), input.data.data(), input.data.size() * sizeof(float)));
}

// A property written between two blocks starts moving at the very next block and arrives after one
// ramp.
TEST(DspFilter, PropertyWritesTakeEffectAtTheNextBlock) {
  LoadedChain c;
  auto& amp = c.at<Amplify>(15);
  amp.Enabled(true);
  const Stereo in = tone(1000, 0.1, 0.25f, 0.25f);
  Stereo s = in;
  c.filter.process(s.data.data(), 1024);
  amp.Volume(2, 2000);
  c.filter.process(s.data.data() + 2048, 1024);
  EXPECT_FLOAT_EQ(s.at(1000, 0), in.at(1000, 0));
  const int mid = 1024 + kRamp / 2;
  EXPECT_GT(std::fabs(s.at(mid, 0)), 1.2f * std::fabs(in.at(mid, 0)));
  EXPECT_LT(std::fabs(s.at(mid, 0)), 1.8f * std::fabs(in.at(mid, 0)));
  EXPECT_FLOAT_EQ(s.at(1024 + kRamp + 10, 0), 2.0f * in.at(1024 + kRamp + 10, 0));
}

// A chain loaded before the stream's format is known is prepared when the format arrives.
TEST(DspFilter, ChainLoadedBeforeTheFormatWorksOnceItArrives) {
  DspFilter f;
  f.AddFilter(-1, 7);  // echo needs its delay line sized for the format
  auto* echo = static_cast<EchoDelay*>(f.FilterInterface(0));
  echo->Enabled(true);
  echo->NumDelays(1);
  echo->Delay(100);  // 10 ms
  echo->DelayAmp(5000);
  Stereo s;
  s.data.assign(2000 * 2, 0.0f);
  const int at = kRamp + 100;  // once the echo has faded in
  s.at(at, 0) = 1.0f;
  f.process(s.data.data(), s.frames());  // no format yet: untouched
  EXPECT_EQ(s.at(at + 441, 0), 0.0f);
  f.set_format(kRate, 2);
  f.process(s.data.data(), s.frames());
  EXPECT_NEAR(s.at(at + 441, 0), 0.5f, 1e-6);
}

// A stream that does not drain (a paused song) while the chain keeps changing: the hand-over
// queue fills, changes wait, and the stream takes the latest chain once it runs again.
TEST(DspFilter, ChangesWhileTheStreamIsStalledWaitAndTheLatestChainWins) {
  DspFilter f;
  f.set_format(kRate, 2);
  for (int round = 0; round < 40; ++round) {  // far more structural changes than the queue holds
    f.RemoveAllFilters();
    for (int code : kChainOrder) f.AddFilter(-1, code);
  }
  f.RemoveAllFilters();
  f.AddFilter(-1, 7);
  auto* echo = static_cast<EchoDelay*>(f.FilterInterface(0));
  echo->Enabled(true);
  echo->NumDelays(1);
  echo->Delay(100);
  echo->DelayAmp(5000);
  Stereo s;
  s.data.assign(2000 * 2, 0.0f);
  // The stream drains the queued chains; the one that found no room follows at the next collect.
  for (int i = 0; i < 8 && f.adopted_changes() < f.published_changes(); ++i) {
    f.process(s.data.data(), s.frames());
    f.collect();
  }
  f.process(s.data.data(), s.frames());
  ASSERT_EQ(f.adopted_changes(), f.published_changes());
  s.data.assign(2000 * 2, 0.0f);
  const int at = kRamp + 100;
  s.at(at, 0) = 1.0f;
  f.process(s.data.data(), s.frames());
  EXPECT_NEAR(s.at(at + 441, 0), 0.5f, 1e-6) << "the stream runs the last chain: the echo alone";
}

// Structural changes and property writes from one thread while another streams audio: run under
// TSan (VOCARI_SANITIZE=thread) this checks the hand-over; in any build it checks nothing is lost.
TEST(DspFilter, PropertyWritesAndRebuildsWhileAudioFlows) {
  DspFilter f;
  f.set_format(kRate, 2);
  for (int code : kChainOrder) f.AddFilter(-1, code);
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread stream([&] {
    Stereo s = noise(256, 3);
    while (!stop.load()) {
      for (float& v : s.data) v *= 0.5f;
      s.data[0] = 0.5f;
      f.process(s.data.data(), s.frames());
      blocks.fetch_add(1);
    }
  });
  std::mt19937 rng(1);
  for (int round = 0; round < 300; ++round) {
    if (round % 50 == 49) {
      f.RemoveAllFilters();
      for (int code : kChainOrder) f.AddFilter(-1, code);
    }
    for (int i = 0; i < 16; ++i) f.FilterInterface(i)->Enabled(rng() % 2 == 0);
    static_cast<PitchScale*>(f.FilterInterface(0))->Pitch(2, 629 + static_cast<int>(rng() % 958));
    static_cast<Compressor*>(f.FilterInterface(2))->ThresholdDB(-static_cast<float>(rng() % 30));
    static_cast<TrueBass*>(f.FilterInterface(5))->Volume(2, static_cast<int>(rng() % 8000));
    static_cast<BandPass*>(f.FilterInterface(12))->CutoffHigh(2, 200.0f + static_cast<float>(rng() % 1000));
    static_cast<EchoDelay*>(f.FilterInterface(13))->NumDelays(static_cast<int>(rng() % 11));
    f.collect();
    std::this_thread::yield();
  }
  // Wait until the stream has adopted the last chain, then check it is the one the interface shows.
  while (f.adopted_changes() < f.published_changes()) std::this_thread::yield();
  const long seen = blocks.load();
  while (blocks.load() < seen + 2) std::this_thread::yield();
  stop = true;
  stream.join();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(f.FilterInterface(i)->seen_enabled(), f.FilterInterface(i)->Enabled()) << i;
  }
}

}  // namespace
}  // namespace vocari::dsp::testing
