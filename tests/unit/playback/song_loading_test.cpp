// Loading a song: file-type dispatch and the failure paths of opening it, containers, the play
// delay, the singer's sex, the master volume; transport and the time texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "playback/media_player.h"
#include "runtime/timer.h"
#include "unit/playback/playback_fixture.h"

namespace vocari::playback {
namespace {

// Prefix of the box text for a song whose format or driver fails. The cases append the song's path
// to it, so a full expected text is this prefix followed by the path.
const std::string kBadSong = "歌曲格式 或 影音驅動 有問題 !!\n\n歌曲位置: ";

// One row of the OpenFailure table. It gives a song code, how the fake graph opens that song's
// file, and what must follow: which song plays, the box text and the log entry.
struct OpenCase {
  const char* name;
  const char* code;
  OpenResult opens_as;  // how the fake graph renders the file
  bool plays;           // the song plays (else the queue moves on to the next)
  std::string box;      // text of the box shown ("" none); "@" stands for the path
  const char* log;      // procedure in the error log ("" none)
};

// Replaces only the first '@' and leaves text without one unchanged. For example, "歌曲位置:@" with
// path "/s/a.mpg" becomes "歌曲位置:/s/a.mpg".
std::string with_path(std::string text, const std::string& path) {
  if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, path);
  return text;
}

class OpenFailure : public ::testing::TestWithParam<OpenCase> {};

// The song under test sits between 20001 and 20002. A song that plays can then be told apart from
// one that fails and lets the queue move on to 20002.
TEST_P(OpenFailure, MessageAndWhatFollowsDependOnTheFileType) {
  const OpenCase c = GetParam();
  PlaybackFixture fx;
  Form1& f = fx.f();
  const std::string path = fx.path_of(c.code);
  // WithVideo rows leave the path unregistered, so the fake opens those files as it does by
  // default; only the other results are registered, each with 60.0 beside it.
  if (c.opens_as != OpenResult::WithVideo) fx.fake.media.by_path[path] = {c.opens_as, 60.0};
  fx.pick("20001");
  fx.pick(c.code);
  fx.pick("20002");
  // Waits for the first song so the song under test is reached from the queue, not from typed
  // digits.
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  f.SkipVideoAttach = false;  // typed digits set it; the song under test comes from the queue
  fx.press('D');
  // A failing song must give way to 20002 within the limit of 60. On timeout the message shows
  // which path plays instead.
  ASSERT_TRUE(fx.run_until([&] { return fx.playing(c.plays ? c.code : "20002"); }, 60)) << fx.playing_path();
  if (c.box.empty()) {
    EXPECT_TRUE(fx.box_texts().empty());
  } else {
    ASSERT_EQ(fx.box_texts().size(), 1u);
    EXPECT_EQ(fx.box_texts()[0], with_path(c.box, path));
    // Every box in this table carries the same title, whatever the file type.
    EXPECT_EQ(f.boxes.history()[0].title, "注意!!缺少驅動或檔案");
    // answered_by records how the box was closed ("auto-close" in the missing-file test). An empty
    // value means the box never closed.
    EXPECT_NE(f.boxes.history()[0].answered_by, "") << "the box closed by itself";
  }
  const std::string log = fx.log();
  // A non-empty log field must appear in the log; an empty one means no OpenFile entry may be
  // logged at all.
  if (*c.log) {
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  } else {
    EXPECT_EQ(log.find("OpenFile"), std::string::npos) << log;
  }
  // Every case, failing or not, must leave the keys accepted again.
  EXPECT_TRUE(f.KeyReady);
  if (c.plays) {
    EXPECT_TRUE(f.Timer1.Enabled()) << "the time texts follow the song";
  }
}

// The MP3 and MID rows show a box whether or not they play, while the WAV rows show none.
// DamagedContainer and MissingFile use WithVideo because they fail before the graph's result
// matters: one while unpacking, the other without a file. The last lambda turns each row's name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailure,
    ::testing::Values(
        OpenCase{"CannotRenderVideo", "20011", OpenResult::CannotRender, false, kBadSong + "@", "OpenFile"},
        OpenCase{"Mp3WithoutPicture", "20005", OpenResult::NoVideo, true,
                 "Vocari支援 .LRC 字幕檔非  .MP3 副檔名 ( 目錄下須有 同檔名.MP3 )\n\n【 歌曲位置:@ 】", ""},
        OpenCase{"MidWithoutPicture", "20007", OpenResult::NoVideo, true,
                 "Vocari支援 .KAR 字幕檔非 .MID  副檔名 ( MID + 字幕 = KAR )\n\n【 歌曲位置:@ 】", ""},
        OpenCase{"WavWithoutPicture", "20006", OpenResult::NoVideo, true, "", ""},
        OpenCase{"Mp3ThatCannotPlay", "20005", OpenResult::CannotRender, false,
                 "Vocari支援 .LRC 字幕檔非  .MP3 副檔名 ( 目錄下須有 同檔名.MP3 )\n\n【 歌曲位置:@ 】", "OpenFile"},
        OpenCase{"WavThatCannotPlay", "20006", OpenResult::CannotRender, false, "", "OpenFile"},
        OpenCase{"DamagedContainer", "20010", OpenResult::WithVideo, false, "", "UncompressFile"},
        OpenCase{"MissingFile", "20012", OpenResult::WithVideo, false, kBadSong + "@", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Typed digits set SkipVideoAttach. A NoVideo MP3 reached this way shows no box, unlike
// Mp3WithoutPicture in the table, and the flag is cleared once the song loads.
TEST(SongLoading, TheFirstSongAfterANumberSkipsThePictureCheckAndLoadsTheEffects) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.fake.media.by_path[fx.path_of("20005")] = {OpenResult::NoVideo, 60.0};
  fx.pick("20005");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20005"); }));
  EXPECT_TRUE(fx.box_texts().empty());
  EXPECT_TRUE(f.effects.chain.loaded());
  // The chain's filter must be the very filter the fake graph was given as its audio filter.
  EXPECT_EQ(f.effects.chain.filter(), fx.fake.media.AudioFilter());
  EXPECT_FALSE(f.SkipVideoAttach);
}

TEST(SongLoading, AMissingFileShowsTheBoxForEightSecondsThenTheNextSongPlays) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  fx.pick("20012");
  fx.pick("20002");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // The box is modal in the fixture's virtual time: the press returns only after the box has
  // closed itself and the next song plays.
  const long before = fx.ms();
  fx.press('D');  // on to the song without a file
  EXPECT_TRUE(fx.playing("20002"));
  // The window runs from 8000 to 8500 ms, so a box closed early or one left waiting both fail.
  EXPECT_GE(fx.ms() - before, 8000) << "the box stayed until it closed itself";
  EXPECT_LE(fx.ms() - before, 8500);
  ASSERT_EQ(fx.box_texts(), std::vector<std::string>{kBadSong + fx.path_of("20012")});
  EXPECT_EQ(f.boxes.history()[0].answered_by, "auto-close");
  EXPECT_TRUE(f.KeyReady);
  // Only 20002 is left in the title column; the finished song and the missing one are both gone.
  EXPECT_EQ(fx.titles(), std::vector<std::string>{kVideoB});
}

TEST(SongLoading, ContainersUnpackToNumberedFilesAndStayUnchanged) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // A snapshot of the container file is taken to prove later that unpacking leaves it unchanged.
  const std::string before = fakes::TempFolder::read(fx.path_of("20008"));
  fx.pick("20008");
  fx.pick("20009");
  // Unpacked files are named by a running counter in the temp folder: the first container gives
  // 1.RMVB and the second 2.RMVB.
  const auto first = f.TempFolder / "1.RMVB", second = f.TempFolder / "2.RMVB";
  ASSERT_TRUE(fx.run_until([&] { return fx.playing_path() == first.string(); }));
  EXPECT_EQ(f.loader.ContainerExt, "XXX");
  EXPECT_EQ(fakes::TempFolder::read(first), "pretend this is an RMVB video");
  fx.press('D');
  EXPECT_EQ(fx.playing_path(), second.string());
  // The counter counts containers unpacked so far: two after both have been reached.
  EXPECT_EQ(f.loader.ContainerCounter, 2);
  EXPECT_EQ(fakes::TempFolder::read(fx.path_of("20008")), before);
  // The current name comes from the second container's record.
  EXPECT_EQ(f.CurrentSongName, "容器二");
}

// Captions the status line showed while the loop ran, in order, without repeats.
struct CaptionWatch {
  // Polls the status line every 50 ms of loop time. A caption that appears and goes between two
  // ticks is missed.
  CaptionWatch(PlaybackFixture& fx) : timer(fx.loop, "caption-watch", 50, true) {
    timer.on_tick([this, &fx] {
      const std::string text = fx.f().LblTitle.text();
      // Only consecutive repeats are dropped, so a caption that comes back after another one is
      // recorded again.
      if (seen.empty() || seen.back() != text) seen.push_back(text);
    });
  }
  bool saw(const std::string& text) const { return std::find(seen.begin(), seen.end(), text) != seen.end(); }
  Timer timer;
  std::vector<std::string> seen;
};

TEST(SongLoading, AContainerWithNoRoomOnTheTempDiskSaysSoAndTheQueueMovesOn) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // Free space is 20 bytes above the reserve, and the container needs 29, so the loader's space
  // check fails: 20 < 29.
  fx.fake.shell.free_space = SongLoader::kFreeSpaceReserve + 20;  // the container holds 29 bytes
  fx.pick("20001");
  fx.pick("20008");
  fx.pick("20002");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // Created after the first song plays, so only captions from the failed load onward are
  // collected.
  CaptionWatch watch(fx);
  fx.press('D');
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }, 60)) << fx.playing_path();
  EXPECT_TRUE(watch.saw("【暫存空間不足 - 無法播放】")) << ::testing::PrintToString(watch.seen);
  const std::string log = fx.log();
  EXPECT_NE(log.find("UncompressFile"), std::string::npos) << log;
  EXPECT_NE(log.find("not enough free space"), std::string::npos) << log;
  EXPECT_TRUE(fx.box_texts().empty());
  // The error_code overload keeps a missing temp folder from throwing. Any entry still in the
  // folder, partial or whole, fails the test.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(f.TempFolder, ec))
    ADD_FAILURE() << "left in the temporary folder: " << e.path();
  EXPECT_TRUE(f.KeyReady);
}

TEST(SongLoading, AnUnpackedFileGoesWhenNoQueuedSongNeedsItAndIsUsedAgainWhileOneDoes) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  const auto first = f.TempFolder / "1.RMVB", second = f.TempFolder / "2.RMVB";
  fx.pick("20008");
  fx.pick("20009");
  fx.pick("20008");  // the first container again, after the second
  ASSERT_TRUE(fx.run_until([&] { return fx.playing_path() == first.string(); }));
  // The next container unpacks on its worker meanwhile; waiting for it here in real time keeps the
  // virtual clock (and the first song) where it is.
  for (int i = 0; i < 5000 && !std::filesystem::exists(second); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(std::filesystem::exists(second)) << "the next container, unpacked ahead";
  // Lets the loop handle what the worker posted before the skip.
  fx.loop.DoEvents();
  fx.press('D');
  EXPECT_EQ(fx.playing_path(), second.string());
  // 1.RMVB survives the skip because 20008 is queued a second time.
  EXPECT_TRUE(std::filesystem::exists(first)) << "still queued";
  fx.press('D');
  EXPECT_EQ(fx.playing_path(), first.string()) << "unpacked once, played twice";
  EXPECT_FALSE(std::filesystem::exists(second)) << "its song closed and nothing queued needs it";
  // Still 2 after the third pick: the repeat reuses 1.RMVB instead of unpacking again.
  EXPECT_EQ(f.loader.ContainerCounter, 2);
  EXPECT_EQ(fakes::TempFolder::read(first), "pretend this is an RMVB video");
}

// Each parameter pairs the configured delay with the whole seconds expected to pass before the
// song plays.
class PlayDelay : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(PlayDelay, WaitsOneToFourSecondsOnly) {
  const auto [seconds, waited] = GetParam();
  PlaybackFixture fx;
  fx.f().settings.PlayDelaySeconds = seconds;
  const long typed = fx.ms();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // The song starts 100 to 400 ms after the whole seconds. For {3, 3} that is 3100 to 3400 ms; 0,
  // 5 and -1 add no whole seconds.
  EXPECT_GE(fx.ms() - typed, waited * 1000 + 100);
  EXPECT_LE(fx.ms() - typed, waited * 1000 + 400);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayDelay,
                         ::testing::Values(std::pair{0, 0}, std::pair{3, 3}, std::pair{5, 0}, std::pair{-1, 0}));

TEST(SongLoading, TheSingersSexSetsTheKeyFlagsAndAChorusKeepsThem) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  struct Step {
    const char* code;
    bool male;
  };
  // 20001 男, 20003 合唱, 20002 女, 20003 合唱 again.
  const Step steps[] = {{"20001", true}, {"20003", true}, {"20002", false}, {"20003", false}};
  // All four are queued before the first one plays, so the loop below walks the queue in order.
  for (const Step& s : steps) fx.pick(s.code);
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    // Every step after the first skips to the next queued song.
    if (i > 0) fx.press('D');
    ASSERT_TRUE(fx.playing(steps[i].code)) << i;
    // The chorus keeps whatever sex came before it: true after 20001, false after 20002.
    EXPECT_EQ(f.KeyIsMale, steps[i].male) << i;
    EXPECT_EQ(f.loader.SongIsMale, steps[i].male) << i;
  }
}

TEST(SongLoading, TheMasterVolumeIsWrittenAtEveryLoadAndTheSongStartsFromTheTop) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  ASSERT_FALSE(fx.fake.mixer.writes.empty());
  // The first mixer write is the value the effects hold as the master volume.
  EXPECT_EQ(fx.fake.mixer.writes.front(), 29491);
  EXPECT_EQ(f.effects.MasterVolume, 29491);
  const auto& calls = fx.fake.media.calls;
  // Only the calls made after this song's Open are checked, and their order matters.
  const auto open = std::find(calls.begin(), calls.end(), "Open " + fx.path_of("20001"));
  ASSERT_NE(open, calls.end());
  EXPECT_EQ(std::vector<std::string>(open + 1, calls.end()),
            (std::vector<std::string>{"Run", "Seek 0", "Rate 1.000000"}))
      << "run from the top, then the song preset puts the tempo back to normal";
  EXPECT_TRUE(f.TmrTitle.Enabled());
  EXPECT_TRUE(f.LblTitle.Visible());
  EXPECT_EQ(f.TxtSongKey4, "左");
  EXPECT_EQ(f.CurrentSongCode, "20001");
}

TEST(SongLoading, AWavSongCoversThePictureWithABackgroundVideoUntilAVideoSong) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.fake.media.by_path[fx.path_of("20006")] = {OpenResult::NoVideo, 60.0};
  fx.pick("20006");
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20006"); }));
  EXPECT_TRUE(f.idle.background_video_shown);
  // IdleMediaKind reads 2 while the WAV song is covered.
  EXPECT_EQ(f.idle.IdleMediaKind, 2);
  fx.press('D');
  EXPECT_TRUE(fx.playing("20001"));
  // A song with video hides the background video again.
  EXPECT_FALSE(f.idle.background_video_shown);
}

struct TimeCase {
  double seconds;
  const char* text;
};

TEST(MediaPlayer, FormatPlayTime) {
  // Fractions are cut off (0.9 gives 00:00:00, 59.99 gives 00:00:59) and negatives read as zero.
  // From 89999 upward the text stays at 24:59:59. For example, 3725 is 1 h, 2 min and 5 s.
  const TimeCase cases[] = {{0, "00:00:00"},     {0.9, "00:00:00"},  {-3, "00:00:00"},    {1, "00:00:01"},
                            {59.99, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {89999, "24:59:59"},
                            {90000, "24:59:59"}, {1e12, "24:59:59"}};
  for (const TimeCase& c : cases) EXPECT_EQ(MediaPlayer::FormatPlayTime(c.seconds), c.text) << c.seconds;
}

TEST(MediaPlayer, PausePlayPausesFirstThenResumesWithTheTempoBackToNormal) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // PlayToggle is set once the song plays, so the next F10 pauses.
  EXPECT_TRUE(f.PlayToggle) << "the first press pauses";
  // The tempo is moved off normal before pausing to show that the pause resets it to 1000.
  f.sldTempo.set(1500);
  fx.press("F10");
  EXPECT_EQ(fx.fake.media.status().state, "paused");
  EXPECT_EQ(f.sldTempo.Value, 1000);
  EXPECT_EQ(f.LblTitle.text(), "【正常速度】-【暫停】");
  // Timer2keycode stays off, so the pause message is never cleared.
  EXPECT_FALSE(f.Timer2keycode.Enabled()) << "the message stays";
  const double at = fx.fake.media.CurrentPosition();
  // Five seconds of loop time must not move a paused song's position.
  fx.loop.run_for(std::chrono::seconds(5));
  EXPECT_DOUBLE_EQ(fx.fake.media.CurrentPosition(), at);

  // A tempo of 700 before resuming is reset to 1000 too.
  f.sldTempo.set(700);
  fx.press("F10");
  EXPECT_EQ(fx.fake.media.status().state, "playing");
  EXPECT_EQ(f.sldTempo.Value, 1000);
  EXPECT_EQ(f.LblTitle.text(), "");
  EXPECT_TRUE(f.PlayToggle);
}

TEST(MediaPlayer, TransportWithoutASongDoesNothing) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // Each transport call is made with no file open; none may open one or show the pause caption.
  f.player.Play();
  f.player.Pause();
  f.player.CloseFile();
  EXPECT_FALSE(fx.fake.media.is_open());
  EXPECT_EQ(f.LblTitle.text().find("暫停"), std::string::npos);
}

TEST(MediaPlayer, PauseAfterASongThatFailedToOpenStillSaysSo) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20011");  // cannot be rendered; it is the only song
  ASSERT_TRUE(fx.run_until([&] { return f.CaptionGoodBye.Visible(); }));
  // Turned on first to show that the pause turns it off again.
  f.Timer2keycode.set_Enabled(true);
  fx.press("F10");
  EXPECT_EQ(f.LblTitle.text(), "【正常速度】-【暫停】") << "the failed song's graph is still there";
  EXPECT_FALSE(f.Timer2keycode.Enabled());
  EXPECT_FALSE(fx.fake.media.is_open());
}

TEST(MediaPlayer, TheTimeTextsFollowThePosition) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // After 12.5 s of a 60 s song, elapsed 12.5 shows as 12 and remaining 47.5 shows as 47, both cut
  // off; the total reads 00:01:00.
  fx.loop.run_for(std::chrono::milliseconds(12500));
  EXPECT_EQ(f.Text2, "00:00:12");
  EXPECT_EQ(f.Text1, "00:00:47");
  EXPECT_EQ(f.Text3, "00:01:00");
  // Label2 mirrors the remaining time in Text1 and Label3 the elapsed time in Text2.
  EXPECT_EQ(f.player.Label2, f.Text1);
  EXPECT_EQ(f.player.Label3, f.Text2);
}

TEST(SongLoading, LyricSongsRestartTheBackgroundMusicOnlyWhileItIsOpen) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  const auto midi_file = fx.install.write("MIDI/a.mid", "MThd");
  // Repeats an idle tick's opening of the background music: DXInit, then LoadMIDI on the file.
  auto open_music = [&] {  // the background music as an idle tick leaves it
    f.idle.DXInit();
    f.idle.LoadMIDI(midi_file.string());
  };
  open_music();
  fx.pick("20001");
  EXPECT_FALSE(f.idle.performance_open) << "a number typed into an empty queue closes the background music";
  fx.pick("20004");  // KAR
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // Reopened so the KAR song's load finds the music open.
  open_music();  // as if the background music had been opened again
  fx.press('D');
  EXPECT_TRUE(fx.playing("20004"));
  // Loading the KAR song restarts the background music once and leaves it open.
  EXPECT_EQ(f.idle.midi_restarts, 1);
  EXPECT_TRUE(f.idle.performance_open) << "with songs queued the music is left as it is";
}

TEST(SongLoading, TheEffectsReachTheGraphAsDelayAndRate) {
  PlaybackFixture fx;
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  ASSERT_TRUE(fx.f().effects.chain.loaded());
  // Gives the filter a format of 44100 Hz and 2 channels before the key change.
  fx.f().effects.chain.filter()->set_format(44100, 2);  // as the stream would when it starts
  fx.press("F5");
  EXPECT_EQ(fx.f().LblTitle.text(), "【聲調】 +1");
  // latency_changes counts how often the graph was told of a new delay; the key change must cause
  // at least one.
  EXPECT_GT(fx.fake.media.latency_changes, 0) << "the key change delays the sound: the graph re-aligns the picture";
  // SetPlaybackRate is a callable held by the effects and must be set before it is called.
  ASSERT_TRUE(fx.f().effects.SetPlaybackRate);
  fx.f().effects.SetPlaybackRate(1.25);
  EXPECT_EQ(fx.fake.media.status().rate, 1.25) << "a tempo change plays the whole graph at that rate";
}

}  // namespace
}  // namespace vocari::playback
