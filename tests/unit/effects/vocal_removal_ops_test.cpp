// Vocal removal exactly as the keys switch it, on top of a song's preset (balancer, treble,
// amplification), measured on what the chain plays: the centre voice goes, the sides and the
// centre's low end stay.
#include <gtest/gtest.h>

#include "unit/effects/effect_ops_fixture.h"
#include "unit/effects/signal_tools.h"

namespace vocari::effects {
namespace {

using dsp::testing::db;
using dsp::testing::rms;
using dsp::testing::Stereo;
using dsp::testing::tone;

struct RemovalCase {
  const char* name;
  bool amplifier;  // 擴大機 on at song start (dynamic amplification up to x10 before the removal)
  double freq;
  float left, right;
  double min_db, max_db;  // level with removal against the same song without it, left output
};

class VocalRemovalByKey : public ::testing::TestWithParam<RemovalCase> {};

// Level of the left output over the last second of two.
double played(EffectOpsFixture& t, const RemovalCase& c) {
  Stereo s = tone(c.freq, 2.0, c.left, c.right);
  for (int i = 0; i < s.frames(); i += 512)
    t.filter.process(s.data.data() + static_cast<std::size_t>(i) * 2, std::min(512, s.frames() - i));
  return rms(s, 0, 1.0, 2.0);
}

TEST_P(VocalRemovalByKey, MeasuredAgainstTheSameSongWithoutIt) {
  const RemovalCase& c = GetParam();
  EffectOpsFixture t;
  t.f().settings.AmplifierSwitch = c.amplifier ? 0 : 1;
  t.start_song("/songs/a.mp3", "立體");  // a stereo recording: both channels play as recorded
  t.filter.set_format(dsp::testing::kRate, 2);
  const double plain = played(t, c);
  t.press("Alt+M");
  ASSERT_EQ(t.status(), "【消除人聲】");
  const double removed = played(t, c);
  const double gain = db(removed / plain);
  RecordProperty("gain_db", std::to_string(gain));
  EXPECT_GE(gain, c.min_db) << c.name;
  EXPECT_LE(gain, c.max_db) << c.name;
}

// The make-up gain of the removal (dynamic amplification up to x2) may lift the sides. The low end
// of the centre is given back after that amplification, so with 擴大機 on (which lifted the whole
// song before, up to x10) it comes back a few dB lower than it was.
INSTANTIATE_TEST_SUITE_P(Effects, VocalRemovalByKey,
                         ::testing::Values(RemovalCase{"centre 1 kHz voice", false, 1000, 0.3f, 0.3f, -200, -30},
                                           RemovalCase{"centre 3 kHz voice", false, 3000, 0.3f, 0.3f, -200, -30},
                                           RemovalCase{"hard-left 1 kHz", false, 1000, 0.3f, 0.0f, -3, 7},
                                           RemovalCase{"centre 80 Hz bass", false, 80, 0.3f, 0.3f, -3, 3},
                                           RemovalCase{"centre 1 kHz voice, amplifier on", true, 1000, 0.3f, 0.3f, -200,
                                                       -30},
                                           RemovalCase{"hard-left 1 kHz, amplifier on", true, 1000, 0.3f, 0.0f, -3, 7},
                                           RemovalCase{"centre 80 Hz bass, amplifier on", true, 80, 0.3f, 0.3f, -6, 3}),
                         [](const auto& p) { return "case" + std::to_string(p.index); });

}  // namespace
}  // namespace vocari::effects
