// The headless audio capture: a song played into the capture sink comes out in the WAV file, in
// real time, at the level and on the channels it was played, with silence around it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "platform/gst/gst_audio_capture.h"

namespace vocari::gst {
namespace {

struct Wav {
  int rate = 0, channels = 0;
  std::vector<std::int16_t> samples;
};

Wav read_wav(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  Wav w;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    const std::uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      w.channels = static_cast<unsigned char>(bytes[at + 10]);
      w.rate = static_cast<int>(u32(at + 12));
    } else if (id == "data") {
      const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
      w.samples.resize(n);
      std::memcpy(w.samples.data(), bytes.data() + at + 8, n * 2);
      break;
    }
    at += 8 + size;
  }
  return w;
}

double rms(const Wav& w, int channel, double from_s, double to_s) {
  double sum = 0;
  std::size_t n = 0;
  for (auto i = static_cast<std::size_t>(from_s * w.rate); i < static_cast<std::size_t>(to_s * w.rate); ++i) {
    const std::size_t at = i * 2 + static_cast<std::size_t>(channel);
    if (at >= w.samples.size()) break;
    sum += static_cast<double>(w.samples[at]) * w.samples[at];
    ++n;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

TEST(AudioCapture, ASongPlayedIntoTheCaptureIsInTheFileInRealTime) {
  fakes::TempFolder dir;
  const auto tone = dir / "tone.wav";
  ASSERT_EQ(testing_media::make_audio(tone, 1.0), "");
  const auto out = dir / "speakers.wav";

  GstAudioCapture capture(out);
  ASSERT_TRUE(capture.start()) << capture.error();
  GstMediaGraphOptions options;
  options.post = [](std::function<void()>) {};
  options.headless = true;
  options.audio_sink_factory = [&capture] { return capture.make_sink(); };
  GstMediaGraph graph(std::move(options));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // silence before the song
  ASSERT_NE(graph.Open(tone), OpenResult::CannotRender) << graph.status().last_error;
  ASSERT_TRUE(graph.Run());
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  graph.Close();
  capture.finish();

  const Wav w = read_wav(out);
  ASSERT_EQ(w.rate, 44100);
  ASSERT_EQ(w.channels, 2);
  const double seconds = static_cast<double>(w.samples.size()) / 2 / w.rate;
  EXPECT_GT(seconds, 2.0) << "real time, silence included";
  EXPECT_LT(rms(w, 0, 0.0, 0.3), 10.0) << "silence before the song";
  // The tone sits somewhere after the first half second and lasts a second.
  double loudest = 0;
  for (double t = 0.4; t + 0.5 < seconds; t += 0.1) loudest = std::max(loudest, rms(w, 0, t, t + 0.5));
  EXPECT_GT(loudest, 1000.0);
  EXPECT_LT(rms(w, 1, seconds - 0.3, seconds), 10.0) << "silence after it";
}

}  // namespace
}  // namespace vocari::gst
