// What a song's graph takes from the process comes back when the song closes: thirty songs
// played one after another through the real backend (playbin, the DSP filter, the capture's
// input, the video layer drawing each picture) leave the open descriptors, the threads and the
// resident memory where they were after the first few songs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "platform/gst/gst_audio_capture.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/linux/process_memory.h"
#include "platform/linux/steady_clock.h"
#include "platform/sdl/sdl_screen.h"
#include "runtime/event_loop.h"
#include "runtime/pump_source.h"
#include "runtime/timer.h"

#if defined(__SANITIZE_ADDRESS__)
#define VOCARI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOCARI_ASAN 1
#endif
#endif

namespace vocari {
namespace {

namespace fs = std::filesystem;

struct Usage {
  int descriptors = 0;
  long rss_kb = 0;
  int threads = 0;
};

// Counted from /proc, as an operator watching the process would.
Usage usage() {
  Usage u;
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    ++u.descriptors;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) u.rss_kb = std::stol(line.substr(6));
    if (line.rfind("Threads:", 0) == 0) u.threads = std::stoi(line.substr(8));
  }
  return u;
}

TEST(SongResources, ThirtySongsLeaveDescriptorsThreadsAndMemoryFlat) {
  linux_backend::LimitMallocArenas();  // as the program does first thing
  fakes::TempFolder media;
  ASSERT_EQ(testing_media::make_video(media / "video.mkv", 1.0), "");
  ASSERT_EQ(testing_media::make_audio(media / "tone.mp3", 1.0), "");
  ASSERT_EQ(testing_media::make_audio(media / "tone.wav", 1.0), "");
  const fs::path songs[] = {media / "video.mkv", media / "tone.mp3", media / "tone.wav"};

  sdl::SdlScreen screen(/*headless=*/true);
  ASSERT_TRUE(screen.open(800, 600));
  gst::GstAudioCapture capture(media / "speakers.wav");
  ASSERT_TRUE(capture.start()) << capture.error();
  linux_backend::SteadyClock clock;
  EventLoop loop(clock);
  gst::GstMediaGraphOptions options;
  options.wake = [&clock] { clock.wake(); };
  options.headless = true;
  options.video = &screen.video();
  options.dsp_filter = true;
  options.audio_sink_factory = [&capture] { return capture.make_sink(gst::CaptureInput::Songs); };
  gst::GstMediaGraph graph(std::move(options));
  PumpSource messages([&graph] { return graph.dispatch_messages(); });
  loop.add_source(&messages);

  DrawList frame;
  frame.video = {0, 0, 800, 600};
  // Plays each song a little way in, drawing its pictures as the presenter would, then closes it.
  const auto play = [&](const fs::path& song) {
    ASSERT_NE(graph.Open(song), OpenResult::CannotRender) << song << ": " << graph.status().last_error;
    bool ended = false;
    graph.on_end_of_stream = [&ended] { ended = true; };
    ASSERT_TRUE(graph.Run());
    graph.SetCurrentPosition(0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Timer draw(loop, "draw", 40, true);
    draw.on_tick([&] { screen.present(frame); });
    loop.run_until(
        [&] { return ended || graph.CurrentPosition() > 0.3 || std::chrono::steady_clock::now() > give_up; });
    EXPECT_TRUE(ended || graph.CurrentPosition() > 0.3) << song << " did not play";
    graph.Close();
    loop.run_for(Micros(20'000));
  };

  for (int i = 0; i < 10; ++i) play(songs[i % 3]);
  const Usage warm = usage();
  for (int i = 10; i < 30; ++i) play(songs[i % 3]);
  const Usage end = usage();

  EXPECT_LE(end.descriptors, warm.descriptors + 2)
      << "descriptors from " << warm.descriptors << " to " << end.descriptors;
  EXPECT_LE(end.threads, warm.threads + 4) << "threads from " << warm.threads << " to " << end.threads;
#ifndef VOCARI_ASAN  // the sanitizer keeps freed memory in quarantine
  EXPECT_LE(end.rss_kb, warm.rss_kb + 12 * 1024)
      << "resident from " << warm.rss_kb / 1024 << " MB to " << end.rss_kb / 1024 << " MB";
#endif
  capture.finish();
}

}  // namespace
}  // namespace vocari
