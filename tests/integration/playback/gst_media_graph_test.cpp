// The GStreamer media graph on generated media, headless: what opening a file finds, the
// transport, positions, the end of the stream and errors delivered on the loop's thread,
// video frames handed over, and the audio-filter slot.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "platform/gst/gst_media_graph.h"
#include "platform/linux/steady_clock.h"
#include "runtime/event_loop.h"
#include "runtime/pump_source.h"
#include "runtime/timer.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;
using fakes::TempFolder;

// Frames may be pushed from the graph's streaming threads, so every field is read and written
// under the mutex, and the tests lock it too.
class CountingSink final : public VideoFrameSink {
 public:
  void push_video_frame(std::shared_ptr<const VideoFrame> frame) override {
    std::lock_guard lock(mutex);
    ++frames;
    last = std::move(frame);
  }
  void clear_video() override {
    std::lock_guard lock(mutex);
    last.reset();
    ++clears;
  }
  std::mutex mutex;
  int frames = 0, clears = 0;
  std::shared_ptr<const VideoFrame> last;
};

class GstMediaGraphTest : public ::testing::Test {
 protected:
  // The media are generated once for the whole suite and shared through the static folder, which
  // TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    media = new TempFolder();
    ASSERT_EQ(testing_media::make_video(*media / "video.mkv", 1.5), "");
    // Windows Media, as many karaoke libraries hold.
    ASSERT_EQ(
        testing_media::run_pipeline("videotestsrc num-buffers=30 ! video/x-raw,width=320,height=240,framerate=25/1 ! "
                                    "avenc_wmv2 ! mux. audiotestsrc num-buffers=50 ! audio/x-raw,rate=44100,channels=2 "
                                    "! audioconvert ! avenc_wmav2 ! mux. asfmux name=mux ! filesink location=" +
                                    testing_media::q(*media / "video.wmv")),
        "");
    ASSERT_EQ(testing_media::make_audio(*media / "song.wav", 1.2), "");
    ASSERT_EQ(testing_media::make_audio(*media / "lyric.mp3", 1.2), "");
    // The lyric file shares its name with lyric.mp3, while orphan.lrc has no music beside it;
    // OpenKinds expects the first to open and the second to fail.
    media->write("lyric.lrc", "[00:00.10]第一句\n[00:00.60]second line\n");
    media->write("orphan.lrc", "[00:00.10]no music for these words\n");
    media->write("note.mid", testing_media::tiny_midi());
    media->write("note.kar", testing_media::tiny_midi());
    std::string noise(64 * 1024, '\0');
    // Fills the file with bytes computed from their index, the same on every run; OpenKinds
    // expects a file that cannot be rendered.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    media->write("noise.mpg", noise);
    media->write("empty.avi", "");
  }
  static void TearDownTestSuite() {
    delete media;
    media = nullptr;
  }

  // A graph opened through it wakes this test's clock from other threads, renders nothing to a
  // screen, and sends pictures to the shared sink unless the caller gave its own.
  gst::GstMediaGraph make_graph(gst::GstMediaGraphOptions extra = {}) {
    extra.wake = [this] { clock.wake(); };
    extra.headless = true;
    if (!extra.video) extra.video = &sink;
    return gst::GstMediaGraph(std::move(extra));
  }

  // The loop reads `graph`'s messages from now on.
  void watch(gst::GstMediaGraph& graph) { watched.push_back(&graph); }

  // Runs the loop until `done` or `limit` of wall time.
  bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    // timed_out changes only on the guard's ticks, so the limit is noticed at the next tick after
    // it passes. The return value re-checks done, so false means the time ran out.
    const auto end = std::chrono::steady_clock::now() + limit;
    bool timed_out = false;
    Timer guard(loop, "guard", 20, true);
    guard.on_tick([&] { timed_out = std::chrono::steady_clock::now() > end; });
    loop.run_until([&] { return done() || timed_out; });
    return done();
  }

  static TempFolder* media;
  linux_backend::SteadyClock clock;
  EventLoop loop{clock};
  CountingSink sink;
  // Captured when the fixture is built on the test thread, which is the thread that runs the loop.
  std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<gst::GstMediaGraph*> watched;
  // `any` is on the right of the ||, so every watched graph is dispatched on each pump even after
  // one has reported messages.
  PumpSource messages{[this] {
    bool any = false;
    for (gst::GstMediaGraph* g : watched) any = g->dispatch_messages() || any;
    return any;
  }};
  // Every test's loop pumps the messages of the graphs registered with watch.
  GstMediaGraphTest() { loop.add_source(&messages); }
};

TempFolder* GstMediaGraphTest::media = nullptr;

struct OpenCase {
  const char* file;
  OpenResult expected;
};

class OpenKinds : public GstMediaGraphTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenKinds, TellsCannotRenderFromNoVideoFromVideo) {
  auto graph = make_graph();
  watch(graph);
  const fs::path path = *media / GetParam().file;
  EXPECT_EQ(to_string(graph.Open(path)), std::string(to_string(GetParam().expected))) << graph.status().last_error;
  // is_open must be true exactly when the open did not fail.
  EXPECT_EQ(graph.is_open(), GetParam().expected != OpenResult::CannotRender);
  if (GetParam().expected == OpenResult::CannotRender) {
    EXPECT_FALSE(graph.status().last_error.empty());
    EXPECT_FALSE(graph.Run()) << "transport on a graph that failed to render does nothing";
  } else {
    // A successful open leaves the graph paused, ready for Run.
    EXPECT_EQ(graph.status().state, "paused");
    EXPECT_GT(graph.Duration(), 0.5);
  }
}

// Test names may hold only letters, digits and underscores, so each dot in the file name becomes
// an underscore, for example video_mkv.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenKinds,
    ::testing::Values(OpenCase{"video.mkv", OpenResult::WithVideo}, OpenCase{"video.wmv", OpenResult::WithVideo},
                      OpenCase{"song.wav", OpenResult::NoVideo}, OpenCase{"lyric.mp3", OpenResult::NoVideo},
                      OpenCase{"note.mid", OpenResult::NoVideo}, OpenCase{"lyric.lrc", OpenResult::WithVideo},
                      OpenCase{"note.kar", OpenResult::WithVideo}, OpenCase{"orphan.lrc", OpenResult::CannotRender},
                      OpenCase{"noise.mpg", OpenResult::CannotRender}, OpenCase{"empty.avi", OpenResult::CannotRender},
                      OpenCase{"missing.mpg", OpenResult::CannotRender}),
    [](const auto& case_info) {
      std::string n = case_info.param.file;
      for (char& c : n)
        if (c == '.') c = '_';
      return n;
    });

TEST_F(GstMediaGraphTest, AudioOnlySongPlaysToItsEndOnTheLoopThread) {
  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "song.wav"), OpenResult::NoVideo);
  // The file was generated at 1.2 seconds; the length must come within 0.1 of that.
  EXPECT_NEAR(graph.Duration(), 1.2, 0.1);
  bool ended = false;
  std::thread::id called_on;
  graph.on_end_of_stream = [&] {
    ended = true;
    called_on = std::this_thread::get_id();
  };
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(graph.Run());
  EXPECT_EQ(graph.status().state, "playing");
  ASSERT_TRUE(run_until([&] { return ended; }, std::chrono::seconds(10)));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(called_on, ui_thread);
  // Ending after more than a second of a 1.2 s file shows that it was not decoded faster than real
  // time.
  EXPECT_GT(took, 1.0) << "the headless sink keeps real time";
  EXPECT_NEAR(graph.CurrentPosition(), graph.Duration(), 0.15);
}

TEST_F(GstMediaGraphTest, TheLengthOfAVariableBitrateMp3FollowsTheParser) {
  // A second of loud noise, then six of silence, at variable bitrate with no length header:
  // from its first frames the file looks about two seconds long.
  const fs::path loud = *media / "vbr-loud.mp3", quiet = *media / "vbr-quiet.mp3", song = *media / "vbr.mp3";
  // audiotestsrc sends 1024 samples a buffer by default. 43 buffers are about 1.0 s and 260
  // buffers about 6.0 s at 44100 Hz.
  const std::string encode =
      " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! lamemp3enc target=quality quality=0 ! filesink location=";
  ASSERT_EQ(
      testing_media::run_pipeline("audiotestsrc wave=white-noise num-buffers=43" + encode + testing_media::q(loud)),
      "");
  ASSERT_EQ(testing_media::run_pipeline("audiotestsrc wave=silence num-buffers=260" + encode + testing_media::q(quiet)),
            "");
  // Joining the two encoded files gives one stream whose first frames are all loud noise.
  media->write("vbr.mp3", TempFolder::read(loud) + TempFolder::read(quiet));

  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(song), OpenResult::NoVideo);
  ASSERT_TRUE(graph.Run());
  // The length is read only after playback starts, since it may be zero until the parser has seen
  // frames.
  ASSERT_TRUE(run_until([&] { return graph.Duration() > 0.0; }, std::chrono::seconds(10)));
  const double first = graph.Duration();
  EXPECT_LT(first, 4.0) << "the first estimate is short (else this file shows nothing)";
  // The result is not checked here; the assertion below reports whether the position got past 3.5
  // s.
  run_until([&] { return graph.CurrentPosition() > 3.5; }, std::chrono::seconds(20));
  ASSERT_GT(graph.CurrentPosition(), 3.5) << "not cut short";
  EXPECT_GT(graph.Duration(), first + 1.0) << "the length follows the parser's later estimates";
}

TEST_F(GstMediaGraphTest, VideoFramesReachTheSinkAndCloseClearsThem) {
  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "video.mkv"), OpenResult::WithVideo);
  bool ended = false;
  graph.on_end_of_stream = [&] { ended = true; };
  graph.Run();
  ASSERT_TRUE(run_until([&] { return ended; }, std::chrono::seconds(10)));
  {
    std::lock_guard lock(sink.mutex);
    // 1.5 s at 25 pictures a second is 37.5 pictures, and at least 30 must arrive.
    EXPECT_GE(sink.frames, 30) << "about 37 pictures in 1.5 s at 25 per second";
    ASSERT_TRUE(sink.last);
    EXPECT_EQ(sink.last->width, 320);
    EXPECT_EQ(sink.last->height, 240);
    EXPECT_EQ(sink.last->format, VideoFrame::Format::I420);
    EXPECT_NEAR(sink.last->display_aspect, 4.0 / 3.0, 0.01);
    // I420 holds its picture in three planes, so the third must be present.
    EXPECT_NE(sink.last->planes[2], nullptr);
  }
  EXPECT_GE(graph.status().video_frames, 30u);
  // Close must clear the sink, which the lines below check under the lock.
  graph.Close();
  std::lock_guard lock(sink.mutex);
  EXPECT_FALSE(sink.last);
  EXPECT_FALSE(graph.is_open());
}

TEST_F(GstMediaGraphTest, PauseHoldsThePositionAndSeekRestarts) {
  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "video.mkv"), OpenResult::WithVideo);
  graph.Run();
  // Half a second of loop time at the start; the pause must then hold a position past 0.3 s.
  loop.run_for(Micros(500'000));
  ASSERT_TRUE(graph.Pause());
  const double held = graph.CurrentPosition();
  EXPECT_GT(held, 0.3);
  loop.run_for(Micros(400'000));
  // 0.4 s later the position may drift by no more than 0.05 s.
  EXPECT_NEAR(graph.CurrentPosition(), held, 0.05);
  ASSERT_TRUE(graph.SetCurrentPosition(0));
  EXPECT_LT(graph.CurrentPosition(), 0.1);
}

TEST_F(GstMediaGraphTest, TheEndOfAClosedSongIsNeverDelivered) {
  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "song.wav"), OpenResult::NoVideo);
  int ends = 0;
  graph.on_end_of_stream = [&] { ++ends; };
  graph.Run();
  // The thread sleeps instead of running the loop, so the end-of-stream message is queued but not
  // dispatched before Close.
  std::this_thread::sleep_for(std::chrono::milliseconds(1600));  // it ends, its message waits in the loop
  graph.Close();
  loop.run_for(Micros(100'000));
  EXPECT_EQ(ends, 0) << "messages of a closed song are dropped";
}

TEST_F(GstMediaGraphTest, MidiPlaysThroughTheSoundfont) {
  if (gst::default_soundfont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  auto graph = make_graph();
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "note.mid"), OpenResult::NoVideo) << graph.status().last_error;
  bool ended = false;
  graph.on_end_of_stream = [&] { ended = true; };
  graph.Run();
  EXPECT_TRUE(run_until([&] { return ended; }, std::chrono::seconds(10)));
}

TEST_F(GstMediaGraphTest, AudioFilterSlotHoldsTheGivenElement) {
  gst::GstMediaGraphOptions options;
  int made = 0;
  // The factory is called once for each Open. The element is named "dsp" so that it can be found
  // in the pipeline below.
  options.audio_filter_factory = [&made] {
    ++made;
    return gst_element_factory_make("volume", "dsp");
  };
  auto graph = make_graph(std::move(options));
  watch(graph);
  ASSERT_EQ(graph.Open(*media / "song.wav"), OpenResult::NoVideo);
  EXPECT_TRUE(graph.status().audio_filter);
  GstElement* dsp = gst_bin_get_by_name(GST_BIN(graph.pipeline()), "dsp");
  ASSERT_NE(dsp, nullptr) << "the filter is part of the song's graph";
  // gst_bin_get_by_name returns a new reference, which must be released.
  gst_object_unref(dsp);
  // Opening a second file without Close builds a new graph and calls the factory again.
  ASSERT_EQ(graph.Open(*media / "lyric.mp3"), OpenResult::NoVideo);
  EXPECT_EQ(made, 2) << "a new filter for each song's graph";
}

TEST_F(GstMediaGraphTest, RealWorldFilesFromTheFixtures) {
  const char* dir = std::getenv("VOCARI_FIXTURES");
  if (!dir || !fs::exists(fs::path(dir) / "video")) GTEST_SKIP() << "no fixtures folder";
  const fs::path f(dir);
  const std::pair<const char*, OpenResult> cases[] = {
      {"video/file-type_fixture-realmedia-video.rm", OpenResult::WithVideo},
      {"video/go-mediainfo_sample.avi", OpenResult::WithVideo},
      {"video/file-type_fixture.ps.mpg", OpenResult::WithVideo},
      {"video/go-mediainfo_sample.mp4", OpenResult::WithVideo},
      {"audio/afsp_M1F1-int16-AFsp.wav", OpenResult::NoVideo},
      {"kar/dmidiplayer_twinkle.kar", OpenResult::WithVideo},
      {"broken/file-type_fixture-corrupt.mkv", OpenResult::CannotRender},
      {"broken/file-type_fixture-isom.mp4", OpenResult::CannotRender},
  };
  // One graph opens every case in turn, so each Open replaces the previous file, whether or not
  // that file opened.
  auto graph = make_graph();
  watch(graph);
  for (const auto& [file, expected] : cases)
    EXPECT_EQ(to_string(graph.Open(f / file)), std::string(to_string(expected))) << file;
}

}  // namespace
}  // namespace vocari
