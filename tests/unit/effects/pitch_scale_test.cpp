// The key change through SoundTouch, measured on a 440 Hz tone.
#include <gtest/gtest.h>

#include "effects/dsp/pitch_scale.h"
#include "signal_tools.h"

namespace vocari::dsp::testing {
namespace {

// The key table: -8 .. +8 semitones in thousandths.
constexpr int kPitchTable[17] = {629,  667,  707,  749,  793,  840,  890,  943, 1000,
                                 1059, 1122, 1189, 1259, 1334, 1414, 1498, 1587};

class KeyTable : public ::testing::TestWithParam<int> {};

TEST_P(KeyTable, MovesA440HzToneByItsRatio) {
  const int ratio = GetParam();
  LoadedChain c;
  auto& pitch = c.at<PitchScale>(0);
  pitch.Pitch(0, ratio);  // as the pitch apply step writes it
  pitch.Pitch(1, ratio);
  pitch.Enabled(ratio != 1000);
  pitch.Enabled(true);  // 1000 too, so that the processor itself is measured there
  Stereo s = tone(440, 2.5, 0.5f, 0.5f);
  c.run(s);
  for (int ch : {0, 1}) {
    const double measured = frequency(s, ch, 0.5, 2.5) / 440.0;
    EXPECT_NEAR(measured, ratio / 1000.0, 0.005 * ratio / 1000.0) << "channel " << ch;
  }
  EXPECT_EQ(pitch.underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Effects, KeyTable, ::testing::ValuesIn(kPitchTable));

// The output lags the input by the reported latency: a tone burst starting at 0.5 s comes out at
// 0.5 s plus the latency, give or take the processor's splicing window (about 25 ms); every entry of
// the key table shares one latency, so the picture offset does not change with the key.
TEST(PitchScale, OutputLagsByTheReportedLatency) {
  for (int ratio : kPitchTable) {
    LoadedChain c;
    auto& pitch = c.at<PitchScale>(0);
    pitch.Pitch(2, ratio);
    pitch.Enabled(true);
    Stereo s = tone(440, 1.5, 0.5f, 0.5f);
    for (int i = 0; i < kRate / 2; ++i) s.at(i, 0) = s.at(i, 1) = 0.0f;
    c.run(s);
    int onset = 0;
    while (onset < s.frames() && std::fabs(s.at(onset, 0)) < 0.05f) ++onset;
    const int lag = onset - kRate / 2;
    EXPECT_GT(c.filter.latency_frames(), 0);
    EXPECT_NEAR(lag, c.filter.latency_frames(), 0.025 * kRate) << ratio;
    RecordProperty("lag_frames_" + std::to_string(ratio), lag);
    RecordProperty("latency_frames_" + std::to_string(ratio), c.filter.latency_frames());
  }
}

// A key change while the song plays is heard at once, without a gap or a restart.
TEST(PitchScale, AKeyChangeWhilePlayingActsAtOnce) {
  LoadedChain c;
  auto& pitch = c.at<PitchScale>(0);
  pitch.Pitch(2, 1000);
  pitch.Enabled(true);
  Stereo first = tone(440, 1.0, 0.5f, 0.5f);
  c.run(first);
  pitch.Pitch(2, 1189);  // +3 semitones
  Stereo second = tone(440, 1.0, 0.5f, 0.5f);
  c.run(second);
  const double lag_s = static_cast<double>(c.filter.latency_frames()) / kRate;
  EXPECT_NEAR(frequency(second, 0, lag_s + 0.1, 1.0) / 440.0, 1.189, 0.006);
  EXPECT_EQ(pitch.underruns(), 0);
  // Switched off, the audio is the input again after one cross-fade (bit-exact).
  pitch.Enabled(false);
  Stereo third = tone(440, 0.2, 0.5f, 0.5f);
  const Stereo in = third;
  c.run(third);
  EXPECT_EQ(from_frame(third, kRamp), from_frame(in, kRamp));
  EXPECT_NE(third.data, in.data);
  EXPECT_EQ(c.filter.latency_frames(), 0);
}

}  // namespace
}  // namespace vocari::dsp::testing
