// The real program, headless, on a copy of the demo install folder: two typed numbers play one
// after the other (a video, then a song container), and the captured sound has the song in it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fakes/temp_folder.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

TEST(DemoQueueRun, TwoTypedSongsPlayOneAfterTheOther) {
  const char* bin = std::getenv("VOCARI_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "VOCARI_BINARY_DIR not set (run through ctest)";
  const fs::path binary = fs::path(bin) / "vocari", demo = fs::path(bin) / "demo";
  if (!fs::exists(binary) || !fs::exists(demo / "SONGS" / "12341.avi") || !fs::exists(demo / "SONGS" / "12346.xxx"))
    GTEST_SKIP() << "build the program and the demo songs (target demo_media) first";
  fakes::TempFolder install, work;
  fs::copy(demo, install.path(), fs::copy_options::recursive);
  work.write("s.txt", "wait 3\ntype 12341\nwait 1\ntype 12346\nwait 5\ndump\nwait 22\ndump\nquit\n");
  const std::string cmd = "env XDG_RUNTIME_DIR='" + work.path().string() + "' XDG_CACHE_HOME='" +
                          (work / "cache").string() + "' '" + binary.string() + "' --headless --install-folder '" +
                          install.path().string() + "' --audio-out '" + (work / "out.wav").string() + "' --script '" +
                          (work / "s.txt").string() + "' > '" + (work / "out").string() + "' 2> /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);

  std::vector<nlohmann::json> dumps;
  std::istringstream out(fakes::TempFolder::read(work / "out"));
  for (std::string line; std::getline(out, line);)
    if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(dumps.size(), 2u);

  const auto& first = dumps[0];
  EXPECT_TRUE(first["playing"].get<bool>());
  EXPECT_NE(first["media"]["path"].get<std::string>().find("12341.avi"), std::string::npos) << first["media"];
  EXPECT_TRUE(first["media"]["has_video"].get<bool>());
  EXPECT_GT(first["media"]["video_frames"].get<int>(), 0);
  EXPECT_TRUE(first["media"]["effects_loaded"].get<bool>());
  EXPECT_EQ(first["TxtSongSum"], "2");
  EXPECT_EQ(first["SongFileType"], "AVI");

  const auto& second = dumps[1];
  EXPECT_TRUE(second["playing"].get<bool>());
  EXPECT_NE(second["media"]["path"].get<std::string>().find("1.RMVB"), std::string::npos) << second["media"];
  EXPECT_EQ(second["ContainerExt"], "XXX");
  EXPECT_EQ(second["TxtSongSum"], "1");
  EXPECT_EQ(second["PlayFlag"], 1);
  EXPECT_FALSE(second["RandomPlaying"].get<bool>());

  // The speakers' file: stereo at 44.1 kHz with sound in it.
  const std::string wav = fakes::TempFolder::read(work / "out.wav");
  ASSERT_GT(wav.size(), 44u + 44100u * 4u * 10u) << "about as long as the run";
  double sum = 0;
  const std::size_t n = (wav.size() - 44) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    std::int16_t s;
    std::memcpy(&s, wav.data() + 44 + i * 2, 2);
    sum += static_cast<double>(s) * s;
  }
  EXPECT_GT(std::sqrt(sum / static_cast<double>(n)), 300.0);
}

}  // namespace
}  // namespace vocari
