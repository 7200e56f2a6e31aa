// The song cycle on the fake graph: first song, the end-of-song watch (announcement, applause,
// lyric songs ended early), the next song, repeat and the end of the queue.
#include <gtest/gtest.h>

#include "unit/playback/playback_fixture.h"

namespace vocari::playback {
namespace {

// Prefix the title label carries while the next queued song is announced; each test appends the
// expected song title.
const std::string kNextUp = "【下首準備】- ";

// One row of the applause test: name becomes the test's suffix, skipped is written to
// f.SongSkipped once the first song plays, applause_off goes to settings.ApplauseOff, and sound
// says whether PAPAHand.WAV is expected as the last sound played.
struct ApplauseCase {
  const char* name;
  bool skipped;
  int applause_off;
  bool sound;
};

class Applause : public ::testing::TestWithParam<ApplauseCase> {};

// With the fixture's 60 s songs, the caption is expected between 9 and 8 s left, and the next song
// only after a further 8 s or more, so the wait is reached by the song's own end.
TEST_P(Applause, AtNineSecondsLeftThenTheNextSongWhenElapsedReachesTotal) {
  const ApplauseCase c = GetParam();
  PlaybackFixture fx;
  Form1& f = fx.f();
  f.settings.ApplauseOff = static_cast<std::int16_t>(c.applause_off);
  fx.pick("20001");
  fx.pick("20002");
  fx.pick("20003");
  // Three songs are queued, so the first plays while two wait; Label4 shows the fixture's 60 s
  // length as 00:01:00.
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  EXPECT_EQ(f.player.Label4, "00:01:00");
  // Set only after the song has started, so the flag can act on nothing but this song's
  // end-of-song watch.
  f.SongSkipped = c.skipped;

  ASSERT_TRUE(fx.run_until([&] { return f.CaptionPaPaHand.Visible(); }));
  // The labels are zero-padded HH:MM:SS, so comparing the strings orders them as times.
  EXPECT_LE(f.player.Label2, "00:00:09");
  EXPECT_GE(f.player.Label2, "00:00:08");
  EXPECT_EQ(f.CaptionPaPaHand.text(), "請掌聲鼓勵");
  EXPECT_EQ(f.LblTitle.text(), kNextUp + kVideoB);
  EXPECT_FALSE(f.TmrTitle.Enabled());
  EXPECT_TRUE(fx.playing("20001")) << "a video song plays on to its end";
  // Only the last sound played counts; an empty list reads as no applause.
  const bool played = !fx.fake.sound.played.empty() && fx.fake.sound.played.back().file.filename() == "PAPAHand.WAV";
  EXPECT_EQ(played, c.sound);

  const long applause_at = fx.ms();
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }));
  // The caption came with at most 9 s left and the song is not cut short, so at least 8000 ms of
  // virtual time pass before the next song opens.
  EXPECT_GE(fx.ms() - applause_at, 8000) << "the next song waits for the end";
  EXPECT_EQ(fx.titles(), (std::vector<std::string>{kVideoB, kVideoC}));
  EXPECT_EQ(f.LblTitle.text(), std::string("【本歌開始】- ") + kVideoB);
  EXPECT_EQ(f.CurrentSongCode, "20002");
  EXPECT_EQ(f.CurrentSongName, kVideoB);
  EXPECT_FALSE(f.CaptionPaPaHand.Visible());
  EXPECT_TRUE(f.KeyReady);
  EXPECT_TRUE(f.Timer1.Enabled());
  EXPECT_TRUE(f.TmrTitle.Enabled());
}

// The lambda gives each case its name as the test suffix, e.g.
// Cases/Applause.AtNineSecondsLeftThenTheNextSongWhenElapsedReachesTotal/Sound.
INSTANTIATE_TEST_SUITE_P(Cases, Applause,
                         ::testing::Values(ApplauseCase{"Sound", false, 0, true},
                                           ApplauseCase{"AfterNextSongKey", true, 0, false},
                                           ApplauseCase{"SwitchedOff", false, 1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Worked numbers: a 60 s KAR song announced when Label2 is between 00:00:18 and 00:00:20, and
// ended at 9 s left, so 51 s of play; the window of 50000 to 52500 ms leaves room for timer ticks.
TEST(SongCycle, ALyricSongIsAnnouncedFromTwentySecondsAndEndedAtNineSecondsLeft) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20004");  // KAR
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20004"); }));
  const long started = fx.ms();
  // The announcement names the song queued after the KAR, here the first video.
  ASSERT_TRUE(fx.run_until([&] { return f.LblTitle.text() == kNextUp + kVideoA; }));
  EXPECT_LE(f.player.Label2, "00:00:20");
  EXPECT_GE(f.player.Label2, "00:00:18");
  EXPECT_TRUE(f.IsLyricSong);
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  const long played_ms = fx.ms() - started;
  EXPECT_GE(played_ms, 50000);
  EXPECT_LE(played_ms, 52500) << "ended by the watch at 9 s left, not by its end";
  EXPECT_EQ(f.LblTitle.text(), std::string("【本歌開始】- ") + kVideoA);
}

// One song and RandomOff set by the fixture, so the song's end empties the queue and nothing
// random follows.
TEST(SongCycle, TheLastSongEndsWithTheEndScreenThenTheWelcomeText) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  ASSERT_TRUE(fx.run_until([&] { return f.CaptionGoodBye.Visible(); }));
  EXPECT_EQ(f.LblTitle.text(), "【 全部歌曲播完 】");
  EXPECT_TRUE(f.GoodByeFlash);
  EXPECT_TRUE(f.TmrFlashWord.Enabled());
  EXPECT_EQ(f.CaptionGoodBye.FontSize(), 96);
  EXPECT_TRUE(f.queue.empty());
  EXPECT_EQ(f.TxtSongSum, "0");
  EXPECT_EQ(f.QueueCount, 0);
  EXPECT_EQ(f.Text1, "00:00:00");
  EXPECT_EQ(f.CurrentSongPath, "");
  EXPECT_TRUE(f.KeyReady);
  EXPECT_FALSE(f.Timer1.Enabled());
  // The welcome text must replace the end-screen title within 2 s of virtual time.
  ASSERT_TRUE(fx.run_until([&] { return f.LblTitle.text() == "歡迎光臨"; }, 2));
  // The stream's own end arrives later and changes nothing.
  fx.loop.run_for(std::chrono::seconds(3));
  EXPECT_EQ(f.player.ends_by_stream, 0);
  EXPECT_TRUE(f.queue.empty());
}

// The checks follow the key press with no loop run, so the end screen must appear within the key's
// handling, not on a later tick.
TEST(SongCycle, NextSongWithOneSongAndRandomOffShowsTheEndScreenAtOnce) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  fx.loop.run_for(std::chrono::seconds(5));
  fx.press('D');  // next song
  EXPECT_TRUE(f.CaptionGoodBye.Visible());
  EXPECT_EQ(f.LblTitle.text(), "【 全部歌曲播完 】");
  EXPECT_TRUE(f.queue.empty());
}

TEST(SongCycle, NextSongKeyPlaysTheNextQueuedSongAtOnce) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  fx.pick("20002");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  fx.loop.run_for(std::chrono::seconds(5));
  fx.press('D');
  EXPECT_TRUE(fx.playing("20002"));
  EXPECT_EQ(f.LblTitle.text(), std::string("【本歌開始】- ") + kVideoB);
  EXPECT_FALSE(f.SongSkipped) << "the key's epilogue clears it";
}

TEST(SongCycle, SongsQueuedBeforeTheFirstTickStillStartTheFirst) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // Both numbers land within the play-start timer's 100 ms, as from two phones at once.
  fx.type("20001");
  fx.type("20002");
  ASSERT_EQ(f.TxtSongSum, "2");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }, 5)) << "the first song is not left waiting";
  EXPECT_EQ(f.queue.LstSong, (std::vector<std::string>{"20001", "20002"}));
  fx.loop.run_for(std::chrono::seconds(2));
  EXPECT_EQ(fx.opened().size(), 1u) << "the second only waits";

  // With a song loaded, a late tick starts nothing again.
  f.Timer1keycode.set_Enabled(true);
  fx.loop.run_for(std::chrono::milliseconds(300));
  EXPECT_EQ(fx.opened().size(), 1u);
  EXPECT_TRUE(fx.playing("20001"));
  fx.press('D');
  EXPECT_TRUE(fx.playing("20002"));
}

// RandomOff = 0 turns random play on and the fixed seed makes the chosen song the same on every
// run.
TEST(SongCycle, OneSongWithRandomPlayOnIsFollowedByARandomSong) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  f.settings.RandomOff = 0;
  f.random.seed(7);
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  ASSERT_TRUE(fx.run_until([&] { return f.RandomPlaying; }));
  EXPECT_FALSE(f.CaptionGoodBye.Visible());
  EXPECT_TRUE(fx.fake.media.status().open);
  EXPECT_EQ(fx.fake.media.status().state, "playing");
  // The random song is counted in TxtSongSum while QueueCount stays 0, as it never came from the
  // queue.
  EXPECT_EQ(f.TxtSongSum, "1");
  EXPECT_EQ(f.QueueCount, 0);
  EXPECT_EQ(f.CurrentSongCode, f.queue.RandomCode);
  EXPECT_EQ(f.LblTitle.text(), " 【隨機播】 歌號:" + f.queue.RandomCode + " " + f.queue.RandomName + " ");
}

// With TxtSongSum at 1 but no media open, the repeat operation only shows its title; the sum is
// set back to 0 so the real pick that follows starts from an empty count.
TEST(SongCycle, RepeatRestartsTheSongOrOnlySaysSoWhenNothingIsLoaded) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  f.TxtSongSum = "1";
  f.input.operations.call(input::Op::RepeatSong);
  EXPECT_EQ(f.LblTitle.text(), "【重唱】");
  EXPECT_FALSE(fx.fake.media.is_open());
  f.TxtSongSum = "0";

  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  fx.loop.run_for(std::chrono::seconds(20));
  // 19 s rather than 20 allows for the time the song took to start.
  EXPECT_GE(fx.fake.media.CurrentPosition(), 19.0);
  fx.press("F2");
  EXPECT_LT(fx.fake.media.CurrentPosition(), 1.0);
  EXPECT_EQ(f.LblTitle.text(), std::string("【重唱】20001 ") + kVideoA);
  EXPECT_TRUE(f.Timer2keycode.Enabled());
}

TEST(SongCycle, ASongWithoutPictureEndsByItselfAndTheQueueMovesOn) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // The MP3 opens without picture and lasts 20 s, so it can end by itself within the 120 s wait
  // below.
  fx.fake.media.by_path[fx.path_of("20005")] = {OpenResult::NoVideo, 20.0};
  fx.pick("20001");
  fx.pick("20005");  // MP3 without picture
  fx.pick("20002");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  f.SkipVideoAttach = false;  // typed digits set it; here the MP3 is reached from the queue
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20005"); }));
  ASSERT_FALSE(f.boxes.history().empty());
  const auto& box = f.boxes.history().back();
  EXPECT_EQ(box.title, "注意!!缺少驅動或檔案");
  // The box names the song by the full path the fixture built in the install folder.
  EXPECT_EQ(box.text, "Vocari支援 .LRC 字幕檔非  .MP3 副檔名 ( 目錄下須有 同檔名.MP3 )\n\n【 歌曲位置:" +
                          fx.path_of("20005") + " 】");
  EXPECT_FALSE(f.effects.chain.loaded()) << "a song without picture plays without effects";
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }, 120));
  EXPECT_EQ(fx.titles(), std::vector<std::string>{kVideoB});
}

TEST(SongCycle, ASongWhoseLengthIsUnknownEndsAtTheEndOfItsStream) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // The first song opens with video and a 0.6 s length, and is expected to end by its stream
  // rather than by the watch.
  fx.fake.media.by_path[fx.path_of("20001")] = {OpenResult::WithVideo, 0.6};
  fx.pick("20001");
  fx.pick("20002");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }, 30));
  EXPECT_EQ(f.player.ends_by_stream, 1);
  EXPECT_FALSE(f.CaptionPaPaHand.Visible()) << "an unknown length has no last minute";
}

// All three songs last 60 s; the second must run at least 59 s, so an end meant for the first is
// not taken as the second's.
TEST(SongCycle, SongsOfEqualLengthDoNotEndEachOtherEarly) {
  PlaybackFixture fx;
  fx.pick("20001");
  fx.pick("20002");
  fx.pick("20003");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20002"); }));
  const long started = fx.ms();
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20003"); }));
  EXPECT_GE(fx.ms() - started, 59000) << "the second song played to its end";
}

TEST(SongCycle, TheEndOfTheQueueTakesVocalRemovalOff) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  fx.pick("20001");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  // Alt+M turns vocal removal on; the next-song key with nothing queued then reaches the end of
  // the queue.
  fx.press("Alt+M");
  ASSERT_TRUE(f.effects.channels.VocalRemovalOn);
  fx.press('D');
  ASSERT_TRUE(f.CaptionGoodBye.Visible());
  // Check3 is the box expected to follow the vocal-removal switch.
  EXPECT_FALSE(f.Check3);
  EXPECT_FALSE(f.effects.channels.VocalRemovalOn) << "the switch and its box agree";
}

TEST(SongCycle, ABrokenLastSongLeavesTheEndScreenSayingAllSongsPlayed) {
  PlaybackFixture fx;
  Form1& f = fx.f();
  // A slideshow picture is up when the first song is picked.
  f.idle.IdleMediaFile =
      fx.install.write("PIC/p.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10", 24)).string();
  fx.fake.screen.pictures[f.idle.IdleMediaFile] = {16, 16};
  f.idle.loadZoomPicture();
  ASSERT_EQ(f.idle.picture(), f.idle.IdleMediaFile);
  fx.pick("20001");
  // The fixture maps broken.mpg to CannotRender, so the next-song key reaches a song that cannot
  // play.
  fx.pick("20011");  // cannot be rendered
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("20001"); }));
  fx.press('D');
  EXPECT_TRUE(f.CaptionGoodBye.Visible());
  EXPECT_EQ(f.LblTitle.text(), "【 全部歌曲播完 】");
  // Exactly one message box, the one for the song that could not be rendered.
  EXPECT_EQ(fx.box_texts().size(), 1u);
  EXPECT_TRUE(f.KeyReady);
  EXPECT_EQ(f.idle.picture(), "") << "the video area was cleared for the songs, not the old picture shown again";
}

}  // namespace
}  // namespace vocari::playback
