// The demo's background videos open in the real media graph as pictures, so a WAV song of the
// demo gets its background video.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gst/gst_media_graph.h"

namespace vocari {
namespace {

TEST(IdleDemoAssets, TheDemoBackgroundVideosOpenWithAPicture) {
  const std::filesystem::path demo = std::filesystem::path(VOCARI_TEST_SOURCE_DIR) / "demo";
  std::vector<std::filesystem::path> videos{demo / "LOGO.AVI"};
  for (const auto& e : std::filesystem::directory_iterator(demo / "AVI"))
    if (e.path().extension() == ".avi") videos.push_back(e.path());
  ASSERT_GE(videos.size(), 2u);
  gst::GstMediaGraphOptions options;
  options.headless = true;
  gst::GstMediaGraph graph(std::move(options));
  for (const auto& v : videos) {
    EXPECT_EQ(graph.Open(v), OpenResult::WithVideo) << v << ": " << graph.status().last_error;
    EXPECT_GT(graph.Duration(), 3.0) << v;
    graph.Close();
  }
}

}  // namespace
}  // namespace vocari
