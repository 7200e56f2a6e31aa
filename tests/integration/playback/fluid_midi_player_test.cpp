// The FluidSynth background-music player without a sound device: a generated MIDI file is
// rendered into buffers and measured, and pulled by a clocked pipeline while the music is
// restarted, closed and reopened.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "fakes/temp_folder.h"
#include "platform/fluidsynth/fluid_midi_player.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/gst/gst_pulled_audio.h"

namespace vocari {
namespace {

// The render rate for the players, and the unit for the frame counts below; kRate / 4 is a quarter
// of a second.
constexpr int kRate = 44100;

// One track: a piano note of `seconds` (120 bpm, 480 ticks a beat), then the end.
std::string one_note_midi(double seconds) {
  // Writes the value as four bytes, most significant first, as the MIDI header's lengths are
  // stored.
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  // A MIDI variable-length number: 7 bits a byte, the last byte first, and the high bit set on
  // every byte but the final one. For example, 960 gives 0x87 0x40.
  auto vlq = [](std::uint32_t v) {
    std::string out(1, static_cast<char>(v & 0x7F));
    while (v >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (v & 0x7F)));
    return out;
  };
  // At 120 beats a minute and 480 ticks a beat, a second is 2 × 480 = 960 ticks.
  const auto ticks = static_cast<std::uint32_t>(seconds * 960);
  // Pieces that hold a zero byte are built with an explicit length, because a plain literal would
  // end at the first zero byte.
  std::string track = vlq(0) + std::string("\xC0\x00", 2) + vlq(0) + "\x90\x3C\x64" + vlq(ticks) +
                      std::string("\x80\x3C\x00", 3) + vlq(0) + std::string("\xFF\x2F\x00", 3);
  return "MThd" + be32(6) + std::string("\x00\x00\x00\x01\x01\xE0", 6) + "MTrk" + be32(track.size()) + track;
}

// Root mean square of `frames` rendered stereo frames.
double render_rms(fluid::FluidMidiPlayer& player, int frames) {
  // Mixes both channels into one RMS over 2 × frames samples; -1 means render refused.
  std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
  if (!player.render(l.data(), r.data(), frames)) return -1;
  double sum = 0;
  for (int i = 0; i < frames; ++i) sum += double(l[i]) * l[i] + double(r[i]) * r[i];
  return std::sqrt(sum / (2.0 * frames));
}

class FluidMidiPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    soundfont = gst::default_soundfont();
    // Every test of this fixture, and of FluidMidiThreads derived from it, is skipped when no
    // soundfont is found.
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    midi = dir.write("note.mid", one_note_midi(1.0));
  }
  // Each call builds a new player at kRate, so each test starts with no performance and no
  // segment.
  fluid::FluidMidiPlayer make(std::filesystem::path sf) { return fluid::FluidMidiPlayer({std::move(sf), true, kRate}); }
  fakes::TempFolder dir;
  std::filesystem::path soundfont, midi;
};

TEST_F(FluidMidiPlayerTest, PlaysTheNoteAndIsSilentAfterStop) {
  auto player = make(soundfont);
  ASSERT_TRUE(player.OpenPerformance());
  EXPECT_FALSE(player.has_device()) << "headless: no device";
  EXPECT_EQ(player.problem(), "");
  ASSERT_TRUE(player.LoadSegment(midi));
  ASSERT_TRUE(player.PlayFromStart());
  EXPECT_TRUE(player.is_playing());
  // The RMS of the first quarter second must exceed 0.005 while the note is held.
  EXPECT_GT(render_rms(player, kRate / 4), 0.005) << "the note sounds";
  player.Stop();
  EXPECT_FALSE(player.is_playing());
  // Two seconds are rendered and thrown away so that the reverberation dies before silence is
  // measured.
  render_rms(player, kRate * 2);  // the reverberation's tail
  EXPECT_LT(render_rms(player, kRate / 4), 1e-4) << "silence after stop";
  // Played again from the start, it sounds again, and ends by itself.
  ASSERT_TRUE(player.PlayFromStart());
  EXPECT_GT(render_rms(player, kRate / 4), 0.005);
  // Five seconds are rendered so that the one-second piece, with its ring-out, is finished before
  // is_playing is read.
  render_rms(player, kRate * 5);  // FluidSynth lets a finished piece ring out before it is done
  EXPECT_FALSE(player.is_playing()) << "the one-second piece has ended";
}

TEST_F(FluidMidiPlayerTest, MasterVolumeInHundredthsOfADecibel) {
  // Two players, so no reverberation of the first measurement reaches the second.
  auto level_at = [&](int hundredths_db) {
    auto player = make(soundfont);
    // The volume is set before OpenPerformance and is still reported after it.
    player.SetMasterVolume(hundredths_db);  // kept from before the performance opens
    EXPECT_TRUE(player.OpenPerformance());
    EXPECT_TRUE(player.LoadSegment(midi));
    EXPECT_TRUE(player.PlayFromStart());
    EXPECT_EQ(player.master_volume(), hundredths_db);
    return render_rms(player, kRate / 4);
  };
  // Each level comes from a new player, so one measurement cannot colour the next.
  const double loud = level_at(0), soft = level_at(-2000), loudest = level_at(1200);
  ASSERT_GT(soft, 0);
  // -2000 hundredths is -20 dB, an amplitude ratio of 10^(20/20) = 10.
  EXPECT_NEAR(loud / soft, 10.0, 0.2) << "20 dB down is a tenth of the amplitude";
  // 1200 hundredths is +12 dB, a ratio of 10^(12/20), about 3.98.
  EXPECT_NEAR(loudest / loud, std::pow(10.0, 0.6), 0.2) << "12 dB up";
}

TEST_F(FluidMidiPlayerTest, ClosedOrMissingPiecesPlayNothingAndNeverFail) {
  auto player = make(soundfont);
  // Play needs both an open performance and a loaded segment, in either order.
  EXPECT_FALSE(player.PlayFromStart()) << "no performance";
  ASSERT_TRUE(player.LoadSegment(midi));
  EXPECT_FALSE(player.PlayFromStart()) << "still no performance";
  ASSERT_TRUE(player.OpenPerformance());
  EXPECT_TRUE(player.PlayFromStart()) << "the segment outlives the closed performance";
  player.ClosePerformance();
  EXPECT_FALSE(player.is_playing());
  EXPECT_FALSE(player.LoadSegment(dir.write("text.mid", "not a midi file")));
  EXPECT_FALSE(player.LoadSegment(dir / "missing.mid"));
  // A failed load leaves no segment, even though one had loaded before.
  EXPECT_EQ(player.segment(), std::filesystem::path());
}

TEST_F(FluidMidiPlayerTest, WithoutASoundfontThePerformanceOpensSilent) {
  // Points at a soundfont file that is never written, so loading it fails.
  auto player = make(dir / "none.sf2");
  ASSERT_TRUE(player.OpenPerformance());
  // The missing soundfont shows up in problem() rather than making OpenPerformance fail.
  EXPECT_NE(player.problem(), "");
  ASSERT_TRUE(player.LoadSegment(midi));
  ASSERT_TRUE(player.PlayFromStart());
  EXPECT_LT(render_rms(player, kRate / 4), 1e-6);
}

TEST_F(FluidMidiPlayerTest, EveryDemoPieceSounds) {
  // Reads the demo pieces from the source tree, not from the build's install folder.
  const std::filesystem::path demo = std::filesystem::path(VOCARI_TEST_SOURCE_DIR) / "demo";
  std::vector<std::filesystem::path> pieces{demo / "LOGO.MID"};
  for (const auto& e : std::filesystem::directory_iterator(demo / "MIDI"))
    if (e.path().extension() == ".mid") pieces.push_back(e.path());
  ASSERT_GE(pieces.size(), 4u);
  auto player = make(soundfont);
  ASSERT_TRUE(player.OpenPerformance());
  for (const auto& piece : pieces) {
    ASSERT_TRUE(player.LoadSegment(piece)) << piece;
    ASSERT_TRUE(player.PlayFromStart());
    EXPECT_GT(render_rms(player, kRate / 2), 0.005) << piece;
  }
}

TEST_F(FluidMidiPlayerTest, InterleavedRenderingIsSilentWhenNothingCanRender) {
  auto player = make(soundfont);
  // The buffer is pre-filled with 1.0, so any value not overwritten would show as a non-zero
  // maximum. 512 floats are 256 interleaved stereo frames.
  std::vector<float> stereo(512, 1.0f);
  player.render_stereo(stereo.data(), 256);
  EXPECT_EQ(*std::max_element(stereo.begin(), stereo.end()), 0.0f) << "no performance: silence, not stale samples";
  ASSERT_TRUE(player.OpenPerformance());
  ASSERT_TRUE(player.LoadSegment(midi));
  ASSERT_TRUE(player.PlayFromStart());
  double sum = 0;
  for (int block = 0; block < 40; ++block) {
    player.render_stereo(stereo.data(), 256);
    for (float v : stereo) sum += double(v) * v;
  }
  // The RMS runs over all 40 × 512 samples, about 0.23 s of sound.
  EXPECT_GT(std::sqrt(sum / (40 * 512)), 0.005) << "the note, both channels interleaved";
}

// The synthesiser pulled by a clocked pipeline, as headless runs do, while the user-interface
// thread restarts, stops, closes and reopens the music.
class FluidMidiThreads : public FluidMidiPlayerTest {};

TEST_F(FluidMidiThreads, PulledWhileTheMusicIsRestartedClosedAndReopened) {
  auto player = make(soundfont);
  ASSERT_TRUE(player.OpenPerformance());
  ASSERT_TRUE(player.LoadSegment(midi));
  std::atomic<float> peak{0};
  // The callback runs on the pipeline's streaming thread. The peak is kept in an atomic so that
  // the test thread can read it after stop().
  gst::GstPulledAudio pulled(
      [&](float* stereo, int frames) {
        player.render_stereo(stereo, frames);
        float p = peak.load(std::memory_order_relaxed);
        for (int i = 0; i < 2 * frames; ++i) p = std::max(p, std::abs(stereo[i]));
        peak.store(p, std::memory_order_relaxed);
      },
      nullptr);
  ASSERT_TRUE(pulled.start()) << pulled.error();
  // Over 30 rounds, the volume cycles through 0, -2, -4 and -6 dB, every third round stops, and
  // rounds 9, 19 and 29 close the performance and reopen it while it is being pulled.
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(player.PlayFromStart());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.SetMasterVolume(-200 * (i % 4));
    if (i % 3 == 0) player.Stop();
    if (i % 10 == 9) {
      player.ClosePerformance();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(player.OpenPerformance());
    }
  }
  // Ends playing, so that the last 300 ms must give sound above 0.01.
  ASSERT_TRUE(player.PlayFromStart());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pulled.stop();
  EXPECT_GT(pulled.frames(), 0);
  EXPECT_GT(peak.load(), 0.01f) << "the music sounded while pulled";
  player.ClosePerformance();
}

}  // namespace
}  // namespace vocari
