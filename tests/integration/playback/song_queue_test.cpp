// A queue of generated songs played headless through GStreamer by the whole jukebox: a song
// container, an MP3 without picture that ends by itself and a broken file that is skipped; a
// large container unpacks while the loop goes on.
#include <gtest/gtest.h>

#include <fstream>

#include "app/form1.h"
#include "app/screen_input.h"
#include "fakes/fake_platform.h"
#include "fakes/form_fixture.h"
#include "fakes/temp_folder.h"
#include "integration/playback/test_media.h"
#include "platform/linux/steady_clock.h"
#include "playback/container.h"
#include "runtime/pump_source.h"
#include "runtime/timer.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;
using catalogue::SongRecord;

// Builds a catalogue record in which only the code, title and path vary, so the queued songs
// differ only in the file each one points at.
SongRecord row(std::string code, std::string title, fs::path path) {
  SongRecord r;
  r.code = std::move(code), r.title = std::move(title), r.singer = "測試", r.channel = "左", r.sex = "男";
  r.lang = "國語", r.num = "2", r.path = path.string(), r.love_song = "0";
  return r;
}

// Answers every box at once, as a user in front of the screen would (the boxes' own 8 s
// auto-close is covered by the unit tests).
struct BoxAnswerer final : InputSource {
  Form1* form = nullptr;
  std::vector<std::string> answered;
  // Answers the open box with "test" and keeps its text, so a test can check which messages
  // appeared. Returns false when there is no form or no open box, and true when it answered one.
  bool pump() override {
    if (!form || !form->boxes.is_open()) return false;
    answered.push_back(form->boxes.open_text());
    form->boxes.answer("test");
    return true;
  }
};

struct GstJukebox : ::testing::Test {
  void SetUp() override {
    songs = install.path() / "songs";
    fs::create_directories(songs);
    const fs::path video = songs / "clip.mkv";
    ASSERT_EQ(testing_media::make_video(video, 2.0), "");
    // The video is packed into a container, so the first song must be unpacked before it can play.
    ASSERT_TRUE(playback::CompressFile(video, songs / "clip.XXX").ok);
    ASSERT_EQ(testing_media::make_audio(songs / "tone.mp3", 2.0), "");
    // 4096 copies of one byte hold no valid stream, so opening this song fails and the queue must
    // skip it.
    std::ofstream(songs / "broken.mpg", std::ios::binary) << std::string(4096, '\x5a');
    {
      // 64 MB of nothing: it takes a while to unpack and then cannot play.
      std::ofstream nothing(songs / "nothing.bin", std::ios::binary);
      // One block is 1 << 20 = 1,048,576 bytes, and the loop writes it 64 times, giving 64 MB.
      const std::string block(1 << 20, '\0');
      for (int i = 0; i < 64; ++i) nothing << block;
    }
    ASSERT_TRUE(playback::CompressFile(songs / "nothing.bin", songs / "nothing.XXX", 1).ok);
    install.write("FONT.INI", fakes::FormFixture::default_ini() + "[隨機播]\n啟動=1\n");
    install.write("KTV.db", "");
    fake.catalogue.rows = {row("40001", "容器歌", songs / "clip.XXX"), row("40002", "純音樂", songs / "tone.mp3"),
                           row("40003", "壞檔", songs / "broken.mpg"), row("40004", "影片", video),
                           row("40005", "大容器", songs / "nothing.XXX")};

    gst::GstMediaGraphOptions options;
    // The graph wakes the clock so that the loop's sources, among them media_messages, run soon
    // after the graph has something to report.
    options.wake = [this] { clock.wake(); };
    options.headless = true;
    options.dsp_filter = true;
    media = std::make_unique<gst::GstMediaGraph>(std::move(options));
    platform = std::make_unique<Platform>(Platform{clock, fake.shell, fake.lock, fake.screen, fake.fonts,
                                                   fake.catalogue, fake.sound, fake.access_tables, fake.mixer, *media,
                                                   fake.midi, fake.idle_video, fake.wave_in, fake.takes, fake.power});
    // The form's environment lookup answers only XDG_CACHE_HOME, which it points into the
    // temporary home folder. The string is kept in the `cache` member because the returned pointer
    // must stay valid after the lambda returns.
    form =
        std::make_unique<Form1>(*platform, loop, StartOptions{install.path(), [this](const char* name) -> const char* {
                                                                if (std::string(name) != "XDG_CACHE_HOME")
                                                                  return nullptr;
                                                                cache = (home / "cache").string();
                                                                return cache.c_str();
                                                              }});
    input = std::make_unique<ScreenInput>(*form);
    answerer.form = form.get();
    loop.add_source(input.get());
    loop.add_source(&answerer);
    loop.add_source(&media_messages);
    form->Form_Load();
    ASSERT_TRUE(form->catalogue.bound());
    // Gives the form half a second of loop time after Form_Load before any test types.
    loop.WaitSeconds(0.5);
  }
  void TearDown() override {
    if (input) loop.remove_source(input.get());
    loop.remove_source(&answerer);
    loop.remove_source(&media_messages);
    form.reset();
  }
  // Each digit is queued as one input event and handled by its own DoEvents pass, so the form sees
  // the keys one at a time and in order.
  void type(const std::string& digits) {
    for (char d : digits) {
      InputEvent e;
      e.vk = d;
      fake.screen.input.push_back(e);
      clock.wake();
      loop.DoEvents();
    }
    loop.WaitSeconds(0.3);  // a person types the next number a moment later
  }
  // Waits until `done` holds or `limit_s` seconds pass; for example, 10 gives a deadline 10,000 ms
  // from now. Returns true only if `done` held, because `ok` keeps the predicate's last result and
  // not the timeout.
  bool run_until(const std::function<bool()>& done, double limit_s) {
    const auto end = clock.now() + std::chrono::milliseconds(static_cast<long>(limit_s * 1000));
    // Without this timer an idle loop might not wake to notice the deadline.
    Timer limit(loop, "test-limit", static_cast<int>(limit_s * 1000), true);  // wakes the loop at the end
    bool ok = false;
    loop.run_until([&] { return (ok = done()) || clock.now() >= end; });
    return ok;
  }
  // Gives the path only while a file is open and in the "playing" state, and "" otherwise, so a
  // loading or paused song never matches a path.
  std::string playing() const {
    const auto s = media->status();
    return s.open && s.state == "playing" ? s.path : "";
  }

  fakes::FakePlatform fake;
  linux_backend::SteadyClock clock;
  EventLoop loop{clock};
  fakes::TempFolder install, home;
  fs::path songs;
  std::string cache;
  std::unique_ptr<gst::GstMediaGraph> media;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Form1> form;
  std::unique_ptr<ScreenInput> input;
  BoxAnswerer answerer;
  // `media` is null until SetUp creates it, which is why the pump checks it first.
  PumpSource media_messages{[this] { return media && media->dispatch_messages(); }};
};

TEST_F(GstJukebox, AThreeSongQueuePlaysThroughToTheEndScreen) {
  Form1& f = *form;
  type("40001");
  type("40002");
  type("40003");
  ASSERT_EQ(f.queue.size(), 3u);

  // The container song plays from its unpacked copy in the form's TempFolder, not from clip.XXX.
  const std::string unpacked = (f.TempFolder / "1.RMVB").string();
  ASSERT_TRUE(run_until([&] { return playing() == unpacked; }, 10)) << media->status().last_error;
  EXPECT_TRUE(media->status().has_video);
  EXPECT_TRUE(media->status().audio_filter);
  EXPECT_TRUE(f.effects.chain.loaded()) << "the song's DSP filter reached the effect chain";
  EXPECT_EQ(f.effects.chain.filter(), media->AudioFilter());
  // The label's time matches the 2.0 s clip made in SetUp.
  EXPECT_EQ(f.player.Label4, "00:00:02");

  const std::string mp3 = (songs / "tone.mp3").string();
  ASSERT_TRUE(run_until([&] { return playing() == mp3; }, 10));
  EXPECT_FALSE(media->status().has_video);
  // Numbers were typed while the first song played: the next song skips the picture check.
  EXPECT_TRUE(answerer.answered.empty());

  ASSERT_TRUE(run_until([&] { return f.CaptionGoodBye.Visible(); }, 15)) << "the MP3 ended by itself";
  EXPECT_EQ(f.LblTitle.text(), "【 全部歌曲播完 】");
  ASSERT_EQ(answerer.answered.size(), 1u);
  // The single box is the one shown for the broken file, and it names that file's path.
  EXPECT_EQ(answerer.answered[0], "歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: " + (songs / "broken.mpg").string());
  const std::string log = fakes::TempFolder::read(f.errors.path());
  EXPECT_NE(log.find("OpenFile"), std::string::npos) << log;
  EXPECT_TRUE(f.queue.empty());
  EXPECT_TRUE(f.KeyReady);
}

TEST_F(GstJukebox, ALargeContainerUnpacksWhileTheLoopRuns) {
  Form1& f = *form;
  const fs::path partial = f.TempFolder / "1.RMVB.part";
  bool seen_unpacking = false;
  // Checks every 5 ms for the partial file. Once the flag is true it stays true, so a brief
  // sighting is enough.
  Timer watch(loop, "watch", 5, true);
  watch.on_tick([&] { seen_unpacking = seen_unpacking || fs::exists(partial); });
  type("40005");
  ASSERT_TRUE(run_until([&] { return f.queue.empty() && f.KeyReady; }, 20));
  EXPECT_TRUE(seen_unpacking) << "timers ran while the container was being unpacked";
  // Once the queue has finished, no partial file from the unpacking may remain.
  EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
}  // namespace vocari
