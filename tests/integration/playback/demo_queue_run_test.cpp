// The real program, headless, on a copy of the demo install folder, with the speakers captured
// to a file: two typed numbers play one after the other (a video, then a song container) and
// the song is heard; while nothing is queued, the start-up sound, the background music and a
// number key's click over it are heard too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "fakes/temp_folder.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

struct DemoRun {
  std::vector<nlohmann::json> dumps;
  std::vector<std::int16_t> speakers;  // 44.1 kHz stereo, interleaved

  // Root mean square of both channels over [from, to) seconds of the speakers' file.
  double rms(double from_s, double to_s) const {
    double sum = 0;
    std::size_t n = 0;
    for (auto i = static_cast<std::size_t>(from_s * 44100) * 2; i < static_cast<std::size_t>(to_s * 44100) * 2; ++i) {
      if (i >= speakers.size()) break;
      sum += static_cast<double>(speakers[i]) * speakers[i];
      ++n;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
  }
  // Amplitude of the `hz` sine in the left channel over [from, to) seconds.
  double tone(double hz, double from_s, double to_s) const {
    double re = 0, im = 0;
    std::size_t n = 0;
    for (auto i = static_cast<std::size_t>(from_s * 44100); i < static_cast<std::size_t>(to_s * 44100); ++i) {
      if (i * 2 >= speakers.size()) break;
      const double phase = 2 * M_PI * hz * static_cast<double>(i) / 44100;
      re += speakers[i * 2] * std::cos(phase);
      im -= speakers[i * 2] * std::sin(phase);
      ++n;
    }
    return n ? 2 * std::hypot(re, im) / static_cast<double>(n) : 0.0;
  }
  double seconds() const { return static_cast<double>(speakers.size()) / 2 / 44100; }
};

// Runs the program on a copy of the demo folder with `script`; empty optional: skipped.
std::optional<DemoRun> run_demo(const std::string& script) {
  const char* bin = std::getenv("VOCARI_BINARY_DIR");
  if (!bin) return std::nullopt;
  const fs::path binary = fs::path(bin) / "vocari", demo = fs::path(bin) / "demo";
  if (!fs::exists(binary) || !fs::exists(demo / "SONGS" / "12341.avi") || !fs::exists(demo / "SOUND" / "0.WAV"))
    return std::nullopt;
  fakes::TempFolder install, work;
  fs::copy(demo, install.path(), fs::copy_options::recursive);
  work.write("s.txt", script);
  const std::string cmd = "env XDG_RUNTIME_DIR='" + work.path().string() + "' XDG_CONFIG_HOME='" +
                          (work / "config").string() + "' XDG_CACHE_HOME='" + (work / "cache").string() + "' '" +
                          binary.string() + "' --headless --install-folder '" + install.path().string() +
                          "' --audio-out '" + (work / "out.wav").string() + "' --script '" + (work / "s.txt").string() +
                          "' > '" + (work / "out").string() + "' 2> /dev/null";
  DemoRun run;
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::istringstream out(fakes::TempFolder::read(work / "out"));
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line[0] == '{') run.dumps.push_back(nlohmann::json::parse(line));
  const std::string wav = fakes::TempFolder::read(work / "out.wav");
  const std::size_t data = wav.find("data");
  if (data != std::string::npos && wav.size() > data + 8) {
    run.speakers.resize((wav.size() - data - 8) / 2);
    std::memcpy(run.speakers.data(), wav.data() + data + 8, run.speakers.size() * 2);
  }
  return run;
}

constexpr const char* kSkip = "build the program and the demo songs (target demo_media) and run through ctest";

TEST(DemoQueueRun, TwoTypedSongsPlayOneAfterTheOther) {
  const auto run = run_demo("wait 3\ntype 12341\nwait 1\ntype 12346\nwait 5\ndump\nwait 22\ndump\nquit\n");
  if (!run) GTEST_SKIP() << kSkip;
  ASSERT_EQ(run->dumps.size(), 2u);

  const auto& first = run->dumps[0];
  EXPECT_TRUE(first["playing"].get<bool>());
  EXPECT_NE(first["media"]["path"].get<std::string>().find("12341.avi"), std::string::npos) << first["media"];
  EXPECT_TRUE(first["media"]["has_video"].get<bool>());
  EXPECT_GT(first["media"]["video_frames"].get<int>(), 0);
  EXPECT_TRUE(first["media"]["effects_loaded"].get<bool>());
  EXPECT_EQ(first["TxtSongSum"], "2");
  EXPECT_EQ(first["SongFileType"], "AVI");

  const auto& second = run->dumps[1];
  EXPECT_TRUE(second["playing"].get<bool>());
  EXPECT_NE(second["media"]["path"].get<std::string>().find("1.RMVB"), std::string::npos) << second["media"];
  EXPECT_EQ(second["ContainerExt"], "XXX");
  EXPECT_EQ(second["TxtSongSum"], "1");
  EXPECT_EQ(second["PlayFlag"], 1);
  EXPECT_FALSE(second["RandomPlaying"].get<bool>());

  // The speakers' file: about as long as the run, with the songs in it.
  ASSERT_GT(run->seconds(), 10.0);
  EXPECT_GT(run->rms(0, run->seconds()), 300.0);
}

TEST(DemoQueueRun, StartUpSoundBackgroundMusicAndKeyClickReachTheSpeakers) {
  // The start-up sound plays at once and the slideshow's first tick (7 s) starts the music; the
  // key "9" is pressed over the music.
  const auto run = run_demo("wait 12\ntype 9\nwait 3\ndump\nquit\n");
  if (!run) GTEST_SKIP() << kSkip;
  ASSERT_EQ(run->dumps.size(), 1u);
  const auto& idle = run->dumps[0]["idle_media"];
  EXPECT_TRUE(idle["music_playing"].get<bool>()) << idle;
  EXPECT_EQ(run->dumps[0]["TxtSongSum"], "0") << "no song was queued";
  ASSERT_GT(run->seconds(), 12.0);

  EXPECT_GT(run->rms(0, 3), 300.0) << "the start-up sound";
  EXPECT_GT(run->rms(run->seconds() - 2, run->seconds()), 200.0) << "the background music at the end";
  // The click of key 9 is an 80 ms pip at 2960 Hz: a tenth of a second where that one tone
  // carries most of the sound, louder than the music could make it.
  const double click_hz = 880.0 * std::pow(2.0, 21 / 12.0);
  bool click = false;
  for (double t = 0; t + 0.1 < run->seconds() && !click; t += 0.01) {
    const double amplitude = run->tone(click_hz, t, t + 0.1);
    click = amplitude > 1500 && amplitude > 0.6 * std::sqrt(2.0) * run->rms(t, t + 0.1);
  }
  EXPECT_TRUE(click) << "the key's click";
}

}  // namespace
}  // namespace vocari
