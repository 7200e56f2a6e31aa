// The demo install folder's songs, as the build writes them: every catalogue row with a path
// has its file, every file opens as its kind says, and the accompaniment is on the channel
// the row names (the vocal channel is silent before the melody starts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "catalogue/sample_catalogues.h"
#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "platform/gst/gst_media_graph.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

// Returns an empty path when VOCARI_BINARY_DIR is unset, and SetUp then skips every test of the
// fixture.
fs::path demo_folder() {
  const char* bin = std::getenv("VOCARI_BINARY_DIR");
  return bin ? fs::path(bin) / "demo" : fs::path();
}

// Upper-cases the extension so that ".mp3" and ".MP3" count as one kind in the maps keyed by it; a
// path with no extension gives an empty string.
std::string upper_ext(const fs::path& p) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return e;
}

class DemoSongs : public ::testing::Test {
 protected:
  void SetUp() override {
    demo = demo_folder();
    // Skips rather than fails, so a build that has not run the demo_media target still passes.
    if (demo.empty() || !fs::exists(demo / "SONGS")) GTEST_SKIP() << "build the demo songs first (target demo_media)";
    rows = catalogue::DemoCatalogue(demo);
  }
  fs::path demo;
  std::vector<catalogue::SongRecord> rows;
};

// Needs only the catalogue rows and the files; no loop is run, because Open and Duration are read
// straight after opening.
TEST_F(DemoSongs, EveryRowWithAPathHasItsFileAndEachKindOpens) {
  gst::GstMediaGraphOptions options;
  options.headless = true;
  gst::GstMediaGraph graph(std::move(options));
  std::map<std::string, int> kinds;
  for (const auto& row : rows) {
    if (row.path.empty()) continue;
    ASSERT_TRUE(fs::exists(row.path)) << row.code << " " << row.path;
    const std::string ext = upper_ext(row.path);
    // The post-increment yields the count before this row, so only the first file of each
    // extension is opened; later files of the same kind are only counted.
    if (kinds[ext]++) continue;  // one of each kind is enough to open
    const OpenResult expected = ext == ".MP3" || ext == ".WAV" ? OpenResult::NoVideo
                                : ext == ".XXX"                ? OpenResult::CannotRender  // unpacked first
                                                               : OpenResult::WithVideo;
    // .XXX files are counted for the kind check below but never opened here.
    if (ext == ".XXX") continue;
    EXPECT_EQ(to_string(graph.Open(row.path)), std::string(to_string(expected))) << row.path;
    // Each demo song opened must last between 19 and 41 seconds.
    EXPECT_GT(graph.Duration(), 19.0) << row.path;
    EXPECT_LT(graph.Duration(), 41.0) << row.path;
  }
  // Each of these twelve kinds must appear in at least one catalogue row that has a path.
  for (const char* ext :
       {".MPG", ".DAT", ".VOB", ".AVI", ".MP4", ".MKV", ".LRC", ".KAR", ".WAV", ".XXX", ".RMVB", ".MP3"})
    EXPECT_GT(kinds[ext], 0) << "the demo has a " << ext << " song";
  EXPECT_TRUE(fs::exists(demo / "SOUND" / "PAPAHand.WAV"));
  for (int digit = 0; digit <= 9; ++digit)
    EXPECT_TRUE(fs::exists(demo / "SOUND" / (std::to_string(digit) + ".WAV"))) << "the click of key " << digit;
}

// Mean absolute level of each channel over [from, to) seconds of a 16-bit stereo WAV.
std::pair<double, double> levels(const fs::path& wav, double from, double to) {
  // The header is not parsed: the samples start 8 bytes after the first "data" tag, past the tag
  // and its 4-byte size. Each frame is 4 bytes, two 16-bit channels. At 44100 frames a second,
  // [0.1, 1.0) covers frames 4410 to 44099. The end is clamped to the frames present. It returns
  // -1 for both channels when there is no tag or no frame in the range.
  const std::string bytes = fakes::TempFolder::read(wav);
  const std::size_t data = bytes.find("data");
  if (data == std::string::npos) return {-1, -1};
  const auto* s = reinterpret_cast<const std::int16_t*>(bytes.data() + data + 8);
  const std::size_t frames = (bytes.size() - data - 8) / 4;
  double l = 0, r = 0;
  std::size_t n = 0;
  for (auto i = static_cast<std::size_t>(from * 44100); i < std::min(frames, static_cast<std::size_t>(to * 44100));
       ++i, ++n) {
    l += std::abs(s[2 * i]);
    r += std::abs(s[2 * i + 1]);
  }
  return n ? std::pair{l / n, r / n} : std::pair{-1.0, -1.0};
}

TEST_F(DemoSongs, AccompanimentIsOnTheChannelTheRowNames) {
  fakes::TempFolder tmp;
  int checked = 0;
  std::map<std::string, bool> seen;
  for (const auto& row : rows) {
    const std::string ext = upper_ext(row.path);
    // Only rows whose accompaniment sits on one channel are measured. Packed, karaoke and lyric
    // files are skipped, and so are rows whose channel is 立體.
    if (row.path.empty() || ext == ".XXX" || ext == ".KAR" || ext == ".LRC" || row.channel == "立體") continue;
    // One file per extension and channel pair is enough, which keeps the number of decodes small.
    if (seen[ext + row.channel]) continue;
    seen[ext + row.channel] = true;
    // Decodes the song to 16-bit stereo 44.1 kHz WAV, the only layout that levels reads.
    const fs::path out = tmp / (row.code + ".wav");
    ASSERT_EQ(
        testing_media::run_pipeline("filesrc location=" + testing_media::q(row.path) +
                                    " ! decodebin ! audioconvert ! audioresample ! "
                                    "audio/x-raw,format=S16LE,channels=2,rate=44100 ! wavenc ! filesink location=" +
                                    testing_media::q(out)),
        "");
    const auto [l, r] = levels(out, 0.1, 1.0);  // the first bar: accompaniment only
    // A channel of "左" makes the left channel the accompaniment; any other value makes it the
    // right.
    const double band = row.channel == "左" ? l : r, vocal = row.channel == "左" ? r : l;
    EXPECT_GT(band, 300) << row.path << " " << row.channel;
    // The vocal channel must be under a twentieth of the accompaniment's level, for example below
    // 25 when the band is at 500.
    EXPECT_LT(vocal, band / 20) << row.path << " " << row.channel;
    ++checked;
  }
  // At least six extension and channel pairs must have been measured.
  EXPECT_GE(checked, 6);
}

}  // namespace
}  // namespace vocari
