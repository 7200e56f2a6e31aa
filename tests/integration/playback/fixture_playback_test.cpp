// Real-world files play: every video, audio, MIDI and karaoke file of the shared fixtures, and
// the LRC file that has its MP3, opened in the song's graph as the song loader opens it (the DSP
// filter in the audio slot, the picture to the frame sink, started and sent to the top), moves
// its position on and ends by itself: the graph reports the end of the stream, or the position
// reaches the length (the player's own end rule, for MIDI files whose parser gives a length short
// of the last event). Files longer than a few seconds are sent close to their end once they play,
// so the test stays short.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gst/gst_media_graph.h"
#include "platform/linux/steady_clock.h"
#include "runtime/event_loop.h"
#include "runtime/pump_source.h"
#include "runtime/timer.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

// A file playing in its own graph, and what was seen of it.
struct Playing {
  fs::path file;
  std::unique_ptr<gst::GstMediaGraph> graph;
  OpenResult opened = OpenResult::CannotRender;
  double duration = 0.0;
  double sent_to = 0.0;  // where the song was sent after it started (0: played from the top)
  double furthest = 0.0;
  double at_end = -1.0;
  bool ended = false;
  std::string error;

  void end_at(double position) {
    ended = true;
    at_end = position;
  }
};

// The files of the fixture folders that the jukebox takes as songs: every file in the media
// folders, and LRC lyrics that lie next to an MP3 of the same name.
std::vector<fs::path> playable_fixtures(const fs::path& root) {
  std::vector<fs::path> files;
  for (const char* folder : {"video", "audio", "kar", "midi", "lrc"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / folder, ec)) {
      if (!e.is_regular_file()) continue;
      const fs::path& p = e.path();
      if (std::string(folder) == "lrc") {
        fs::path mp3 = p;
        if (p.extension() != ".lrc" || !fs::exists(mp3.replace_extension(".mp3"))) continue;
      }
      files.push_back(p);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FixturePlayback : public ::testing::Test {
 protected:
  std::unique_ptr<Playing> start(const fs::path& file) {
    auto song = std::make_unique<Playing>();
    song->file = file;
    gst::GstMediaGraphOptions options;
    options.wake = [this] { clock.wake(); };
    options.headless = true;
    options.dsp_filter = true;
    song->graph = std::make_unique<gst::GstMediaGraph>(std::move(options));
    Playing* s = song.get();
    s->graph->on_end_of_stream = [s] { s->end_at(s->graph->CurrentPosition()); };
    s->graph->on_error = [s](const std::string& message) { s->error = message; };
    s->opened = s->graph->Open(file);
    if (s->opened == OpenResult::CannotRender) return song;
    s->duration = s->graph->Duration();
    s->graph->Run();
    s->graph->SetCurrentPosition(0);  // as every song is started
    return song;
  }

  // Runs the loop until every song has ended, giving up after a generous wall time (a seek far
  // into a MIDI file makes the synthesiser render everything before it). A song longer than
  // kLong is sent to a second before its end once it has moved on from the top.
  void play_out(std::vector<std::unique_ptr<Playing>>& songs) {
    constexpr double kLong = 3.0;
    double longest = 0.0;
    for (const auto& s : songs) longest = std::max(longest, s->duration);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60 + static_cast<int>(longest / 5));
    Timer watch(loop, "watch", 20, true);
    watch.on_tick([&] {
      for (auto& s : songs) {
        if (s->opened == OpenResult::CannotRender || s->ended) continue;
        const double at = s->graph->CurrentPosition();
        s->furthest = std::max(s->furthest, at);
        if (s->duration > 0.0 && at >= s->duration) {
          s->end_at(at);
          continue;
        }
        if (s->sent_to == 0.0 && s->duration > kLong && at > 0.2 && s->graph->SetCurrentPosition(s->duration - 1.0))
          s->sent_to = s->duration - 1.0;
      }
    });
    // The graphs' bus messages (end of stream, errors) are read on this thread at every pump.
    PumpSource messages([&songs] {
      bool any = false;
      for (auto& s : songs) any = s->graph->dispatch_messages() || any;
      return any;
    });
    loop.add_source(&messages);
    loop.run_until([&] {
      const bool all = std::all_of(songs.begin(), songs.end(),
                                   [](const auto& s) { return s->ended || s->opened == OpenResult::CannotRender; });
      return all || std::chrono::steady_clock::now() > give_up;
    });
    loop.remove_source(&messages);
  }

  linux_backend::SteadyClock clock;
  EventLoop loop{clock};
};

TEST_F(FixturePlayback, EveryPlayableFileMovesOnAndEndsByItself) {
  const char* dir = std::getenv("VOCARI_FIXTURES");
  if (!dir || !fs::exists(fs::path(dir) / "video")) GTEST_SKIP() << "no fixtures folder (VOCARI_FIXTURES)";
  const std::vector<fs::path> files = playable_fixtures(dir);
  ASSERT_GE(files.size(), 15u);

  // A few at a time (the MIDI files each load the soundfont).
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t first = 0; first < files.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<Playing>> songs;
    for (std::size_t i = first; i < std::min(files.size(), first + kAtOnce); ++i) songs.push_back(start(files[i]));
    play_out(songs);
    for (const auto& s : songs) {
      const std::string name = s->file.filename().string();
      ASSERT_NE(s->opened, OpenResult::CannotRender) << name << ": " << s->graph->status().last_error;
      EXPECT_TRUE(s->ended) << name << " did not end by itself; it stayed at " << s->graph->CurrentPosition()
                            << " s of " << s->duration << " s " << s->error;
      EXPECT_EQ(s->error, "") << name;
      if (!s->ended) continue;
      // The position moved: to the end of the stream, past where the song was sent (a file
      // that holds nothing to play has no length and nowhere to move).
      const double end = std::max(s->at_end, s->furthest);
      if (s->duration > 0.0) {
        EXPECT_GT(end, s->sent_to) << name;
      }
      if (s->duration > 0.5) {
        EXPECT_GT(end, s->duration - 0.5) << name << " ended at " << end << " of " << s->duration;
      }
    }
  }
}

}  // namespace
}  // namespace vocari
