// The GStreamer sound player, headless (a clocked fakesink), and the Access table reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "fakes/temp_folder.h"
#include "platform/gst/gst_sound_player.h"
#include "platform/sqlite/access_table_reader.h"

namespace vocari {
namespace {

using Clock = std::chrono::steady_clock;

// A mono 16-bit 22050 Hz WAV file of `ms` milliseconds of a 440 Hz square-ish tone.
void write_wav(const std::filesystem::path& file, int ms) {
  // With ms = 400: samples = 22050 × 400 / 1000 = 8820, and data_bytes = 17640.
  const std::uint32_t rate = 22050, samples = rate * static_cast<std::uint32_t>(ms) / 1000;
  const std::uint32_t data_bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  // These lambdas write the value's bytes in host order; WAV header fields are little-endian.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 24 for the fmt chunk
  // and 8 for the data chunk header make 36, plus the samples.
  u32(36 + data_bytes);
  out << "WAVEfmt ";
  // The fmt chunk holds: size 16, PCM format 1, one channel, the sample rate, a byte rate of rate
  // × 2 and a block align of 2 (one 16-bit mono sample), then 16 bits per sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(data_bytes);
  // The level flips every 25 samples, so one period is 50 samples: 22050 / 50 = 441 Hz. Casting
  // -8000 to uint16 keeps its two's-complement bits.
  for (std::uint32_t i = 0; i < samples; ++i) u16(static_cast<std::uint16_t>((i / 25) % 2 ? 8000 : -8000));
}

// Seconds until the player is quiet, polling; -1 when it still plays after `limit`.
double seconds_until_quiet(gst::GstSoundPlayer& p, double limit = 5) {
  // A steady clock keeps changes to the wall clock out of the measurement.
  const auto start = Clock::now();
  while (p.playing()) {
    if (std::chrono::duration<double>(Clock::now() - start).count() > limit) return -1;
    // Polling every 5 ms limits the result's resolution to about that much; a player already quiet
    // yields close to 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(GstSoundPlayer, AWaveReturnsAtOnceAndPlaysForItsLength) {
  fakes::TempFolder dir;
  write_wav(dir / "0.WAV", 400);
  gst::GstSoundPlayer player(true);
  player.PlayWave(dir / "0.WAV");
  EXPECT_TRUE(player.playing()) << "the call returns while the sound plays";
  EXPECT_EQ(player.started(), 1);
  const double took = seconds_until_quiet(player);
  // A 400 ms sound that takes more than 0.25 s to finish shows it is played at clock speed, not
  // pushed through as fast as possible.
  EXPECT_GT(took, 0.25) << "a clocked sink plays in real time";
  // -1 would mean it was still playing after the 5-second limit.
  EXPECT_GE(took, 0.0) << "the sound ends by itself";
  EXPECT_FALSE(player.playing());
}

TEST(GstSoundPlayer, ANewSoundCutsOffTheOnePlaying) {
  fakes::TempFolder dir;
  write_wav(dir / "long.wav", 3000);
  write_wav(dir / "short.wav", 200);
  gst::GstSoundPlayer player(true);
  player.PlayWave(dir / "long.wav");
  // The short sound starts about 100 ms into the three-second one. Going quiet within 2.5 s is
  // only possible if the long sound was cut off.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(player.playing());
  player.PlayWave(dir / "short.wav");
  EXPECT_EQ(player.started(), 2);
  const double took = seconds_until_quiet(player);
  EXPECT_GE(took, 0.0);
  EXPECT_LT(took, 2.5) << "the rest of the three-second sound did not go on";
}

TEST(GstSoundPlayer, MissingAndBrokenFilesAreSilent) {
  fakes::TempFolder dir;
  write_wav(dir / "long.wav", 3000);
  dir.write("broken.wav", "RIFF\x10\x00\x00\x00WAVEjunk");
  gst::GstSoundPlayer player(true);
  player.PlayWave(dir / "long.wav");
  // No file exists at this path: started() stays at 1, yet the long sound is stopped anyway.
  player.PlayWave(dir / "SOUND" / "7.WAV");
  EXPECT_EQ(player.started(), 1);
  EXPECT_FALSE(player.playing()) << "the missing file still cut off the sound before it";
  player.PlayWave(dir / "broken.wav");
  // The broken file is not a playable WAV; it only has to end within the polling limit.
  EXPECT_GE(seconds_until_quiet(player), 0.0) << "a broken file ends quietly";
}

TEST(GstSoundPlayer, TheEraseBeepLastsItsFiftyMilliseconds) {
  gst::GstSoundPlayer player(true);
  player.Beep(100, 50);
  EXPECT_EQ(player.started(), 1);
  const double took = seconds_until_quiet(player);
  // The 0.02 s lower bound leaves slack under the beep's 50 ms for polling and startup.
  EXPECT_GE(took, 0.02);
  // A zero frequency starts nothing, so the count stays at 1.
  player.Beep(0, 50);
  EXPECT_EQ(player.started(), 1) << "no tone of no frequency";
}

TEST(GstSoundPlayer, PlaysARealWaveFile) {
  const char* fixtures = std::getenv("VOCARI_FIXTURES");
  const std::filesystem::path wav =
      fixtures ? std::filesystem::path(fixtures) / "audio" / "afsp_M1F1-int16-AFsp.wav" : std::filesystem::path();
  if (!fixtures || !std::filesystem::exists(wav)) GTEST_SKIP() << "real-world fixtures absent";
  gst::GstSoundPlayer player(true);
  player.PlayWave(wav);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(player.playing()) << "a file of several seconds is still sounding";
  // Stop takes effect before it returns: playing() is false straight after the call.
  player.Stop();
  EXPECT_FALSE(player.playing());
}

TEST(AccessTableReader, ReadsRowsInTableOrderAndRefusesWhatItCannotRead) {
  const char* fixtures = std::getenv("VOCARI_FIXTURES");
  if (!fixtures || !std::filesystem::exists(std::filesystem::path(fixtures) / "access"))
    GTEST_SKIP() << "real-world fixtures absent";
  const std::filesystem::path access = std::filesystem::path(fixtures) / "access";
  sqlite::MdbAccessTableReader reader;
  // The last argument caps the number of rows returned: at most 64 here, and exactly one in the
  // call below.
  const auto rows = reader.ReadRows(access / "jackcess_testV1997.mdb", "Table1", 64);
  EXPECT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 64u);
  EXPECT_GE(rows.front().size(), 3u);
  EXPECT_EQ(reader.ReadRows(access / "jackcess_testV1997.mdb", "Table1", 1).size(), 1u);
  // A table the file lacks, a file that is not a database, and a missing file all throw
  // AccessTableError rather than returning no rows.
  EXPECT_THROW(reader.ReadRows(access / "jackcess_empty.mdb", "KeyCode", 64), AccessTableError);
  fakes::TempFolder dir;
  dir.write("KeyCode.MDB", "not a database at all");
  EXPECT_THROW(reader.ReadRows(dir / "KeyCode.MDB", "KeyCode", 64), AccessTableError);
  EXPECT_THROW(reader.ReadRows(dir / "absent.mdb", "KeyCode", 64), AccessTableError);
}

}  // namespace
}  // namespace vocari
