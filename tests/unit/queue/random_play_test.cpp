// Random play: which rows are eligible, uniform picks over them, no eligible song, the switch.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "unit/playback/playback_fixture.h"

namespace vocari::queue {
namespace {

using catalogue::Song;
using playback::PlaybackFixture;

// Eight records. 30005 and 30007 name files that do not exist, and 30006 has an empty path. 30002
// and 30004 carry love_song categories "2" and "99".
std::vector<catalogue::SongRecord> RandomSongs() {
  // Copies the record and sets its love_song category.
  auto love = [](catalogue::SongRecord r, const char* category) {
    r.love_song = category;
    return r;
  };
  return {Song("30001", "國一", "甲", "m1.mpg", "左", "男", "國語"),
          love(Song("30002", "國二", "乙", "m2.mpg", "左", "男", "國語"), "2"),
          Song("30003", "台一", "丙", "t1.mpg", "左", "男", "台語"),
          love(Song("30004", "台二", "丁", "t2.mpg", "左", "男", "台語"), "99"),
          Song("30005", "國無檔", "戊", "missing-m3.mpg", "左", "男", "國語"),
          Song("30006", "國無路徑", "己", "", "左", "男", "國語"),
          Song("30007", "日一", "庚", "missing-j1.mpg", "左", "男", "日語"),
          Song("30008", "國三", "辛", "m4.mpg", "左", "男", "國語")};
}

struct RandomFixture : PlaybackFixture {
  RandomFixture() : PlaybackFixture(RandomSongs()) {
    // RandomOff 0 switches random play on. The fixed seed makes the draws repeatable, and Data1 is
    // set to the whole table, the rows random play draws from.
    f().settings.RandomOff = 0;
    f().random.seed(42);
    cat().SetData1Rows(store().rows());
  }
  // Codes of `n` random picks, each played at once.
  std::multiset<std::string> picks(int n) {
    std::multiset<std::string> codes;
    for (int i = 0; i < n; ++i) {
      // RandomCode is read after each draw; the song plays at once and is never queued.
      f().random.RndSong();
      codes.insert(f().queue.RandomCode);
    }
    return codes;
  }
};

struct LanguageCase {
  const char* language;
  std::set<std::string> eligible;
};

class RandomLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(RandomLanguage, PicksEveryEligibleRowWithAFileAndNothingElse) {
  RandomFixture fx;
  fx.f().settings.RandomLanguage = GetParam().language;
  const auto codes = fx.picks(200);
  const std::set<std::string> distinct(codes.begin(), codes.end());
  EXPECT_EQ(distinct, GetParam().eligible);
  // Each eligible code must reach a third of an even share. With three eligible codes that is
  // 200/3/3 = 22 in integer division.
  for (const auto& code : distinct) EXPECT_GE(codes.count(code), 200u / distinct.size() / 3) << code;
  EXPECT_TRUE(fx.f().RandomPlaying);
  EXPECT_TRUE(fx.fake.media.is_open());
  EXPECT_TRUE(fx.f().queue.empty());
}

// "全部", "" and "0" all take every language. 最愛 takes rows with any love_song category. Rows with a
// missing file or an empty path are never picked.
INSTANTIATE_TEST_SUITE_P(Cases, RandomLanguage,
                         ::testing::Values(LanguageCase{"國語", {"30001", "30002", "30008"}},
                                           LanguageCase{"台語", {"30003", "30004"}},
                                           LanguageCase{"全部", {"30001", "30002", "30003", "30004", "30008"}},
                                           LanguageCase{"", {"30001", "30002", "30003", "30004", "30008"}},
                                           LanguageCase{"0", {"30001", "30002", "30003", "30004", "30008"}},
                                           LanguageCase{"最愛", {"30002", "30004"}}));

TEST(RandomPlay, ARandomSongIsShownAsTheOneSongOfTheQueue) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.settings.RandomLanguage = "台語";
  f.random.RndSong();
  EXPECT_TRUE(fx.playing(f.queue.RandomCode));
  // The count text reads 1 while QueueCount stays 0: the random song is shown as the queue's one
  // song without being in it.
  EXPECT_EQ(f.TxtSongSum, "1");
  EXPECT_EQ(f.QueueCount, 0);
  EXPECT_EQ(f.PlayFlag, 1);
  EXPECT_EQ(f.CurrentSongCode, f.queue.RandomCode);
  EXPECT_EQ(f.CurrentSongName, f.queue.RandomName);
  EXPECT_EQ(f.TxtSongKey4, "左");
  EXPECT_EQ(f.LblTitle.text(), " 【隨機播】 歌號:" + f.queue.RandomCode + " " + f.queue.RandomName + " ");
}

struct NoSongCase {
  const char* language;
};

class NoEligibleSong : public ::testing::TestWithParam<NoSongCase> {};

TEST_P(NoEligibleSong, ShowsTheBoxWhichClosesItselfAndPlaysNothing) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.settings.RandomLanguage = GetParam().language;
  const long before = fx.ms();
  f.random.RndSong();
  ASSERT_EQ(fx.box_texts(), std::vector<std::string>{"無任何相關歌曲."});
  EXPECT_EQ(f.boxes.history()[0].title, "注意!!缺少驅動或檔案");
  // The box closes itself after 8 s of virtual time before RndSong returns.
  EXPECT_GE(fx.ms() - before, 8000) << "answered by itself after 8 s";
  // The draw gives up after at most kMaxPicks attempts instead of looping.
  EXPECT_LE(f.random.last_picks, queue::RandomPlay::kMaxPicks);
  EXPECT_FALSE(fx.fake.media.is_open());
  EXPECT_FALSE(f.RandomPlaying);
  EXPECT_TRUE(f.queue.empty());
}

// 粵語 has no rows; 日語 has one row whose file is missing.
INSTANTIATE_TEST_SUITE_P(Cases, NoEligibleSong, ::testing::Values(NoSongCase{"粵語"}, NoSongCase{"日語"}));

TEST(RandomPlay, WorksRightAfterStartUpAndNotAfterALookupThatFoundNothing) {
  PlaybackFixture fx(RandomSongs());  // no lookup has run: Data1 is the whole table
  Form1& f = fx.f();
  f.settings.RandomOff = 0;
  f.random.RndSong();
  EXPECT_TRUE(f.RandomPlaying);
  EXPECT_TRUE(fx.fake.media.is_open());

  // With Data1 emptied, a draw finds no rows, and nothing new is opened.
  fx.f().catalogue.SetData1Rows({});  // the last lookup found nothing
  const auto opened = fx.opened().size();
  f.random.RndSong();
  EXPECT_EQ(fx.opened().size(), opened) << "nothing new is played";
}

TEST(RandomPlay, SwitchedOffInTheDefinitionFileSaysSo) {
  RandomFixture fx;
  Form1& f = fx.f();
  // With RandomOff set to 1, a draw only shows the message and opens nothing.
  f.settings.RandomOff = 1;
  f.random.RndSong();
  EXPECT_EQ(f.LblTitle.text(), "定義檔關閉隨機播功能");
  EXPECT_FALSE(fx.fake.media.is_open());
}

TEST(RandomPlay, SwitchingOffLetsTheSongFinishThenTheEndScreenFollows) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.KeyReady = true;
  f.random.RndSong();
  ASSERT_TRUE(f.RandomPlaying);
  fx.press('A');  // random play on/off
  EXPECT_EQ(f.LblTitle.text(), "關閉隨機");
  EXPECT_EQ(f.settings.RandomOff, 1);
  EXPECT_FALSE(f.RandomPlaying);
  // The switch is written to the definition file as 啟動=1.
  EXPECT_NE(fakes::TempFolder::read(f.deffile.path()).find("啟動=1"), std::string::npos);
  const std::string playing = fx.playing_path();
  // The random song runs to its end; no other song follows, and the end screen shows.
  ASSERT_TRUE(fx.run_until([&] { return f.CaptionGoodBye.Visible(); }));
  EXPECT_EQ(f.LblTitle.text(), "【 全部歌曲播完 】");
  EXPECT_EQ(fx.opened().back(), playing) << "no other song was started";

  fx.press('A');
  EXPECT_EQ(f.LblTitle.text(), "啟動隨機");
  EXPECT_EQ(f.settings.RandomOff, 0);
  EXPECT_NE(fakes::TempFolder::read(f.deffile.path()).find("啟動=0"), std::string::npos);
  // Switching back on writes 啟動=0 but draws no song.
  EXPECT_FALSE(f.RandomPlaying) << "switching on starts nothing by itself";
}

TEST(RandomPlay, EachRandomSongEndIsFollowedByTheNextRandomSong) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.random.RndSong();
  const auto first = fx.opened().size();
  // Waits until two more songs have been opened after the first, with a limit of 200.
  ASSERT_TRUE(fx.run_until([&] { return fx.opened().size() >= first + 2; }, 200));
  EXPECT_TRUE(f.RandomPlaying);
  EXPECT_TRUE(fx.box_texts().empty());
}

TEST(RandomPlay, ANumberTypedDuringRandomPlayReplacesTheRandomSong) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.random.RndSong();
  // Three seconds into the random song before the number is typed.
  fx.loop.run_for(std::chrono::seconds(3));
  fx.pick("30003");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("30003"); }, 2));
  EXPECT_FALSE(f.RandomPlaying);
  EXPECT_EQ(fx.titles(), std::vector<std::string>{"台一"});
}

// Random play lets events run while it draws and loads its song: a number typed then is the
// user's pick, and the random song must neither hide it from the count nor take its place.
TEST(RandomPlay, ANumberTypedWhileTheRandomSongIsChosenKeepsTheQueueInStepAndPlays) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.KeyReady = true;
  // Posted so the typing runs inside the events RndSong processes while it draws and loads.
  fx.loop.post([&] { fx.type("30003"); });
  f.random.RndSong();
  // The typed song is counted and kept in step with the columns even though random play was
  // loading at the time.
  EXPECT_TRUE(f.queue.in_step()) << "QueueCount " << f.QueueCount << ", " << f.queue.size() << " entries";
  EXPECT_EQ(f.QueueCount, 1);
  EXPECT_EQ(f.TxtSongSum, "1");
  ASSERT_TRUE(fx.run_until([&] { return fx.playing("30003"); }, 2));
  EXPECT_FALSE(f.RandomPlaying);
  EXPECT_EQ(fx.titles(), std::vector<std::string>{"台一"});
  EXPECT_TRUE(f.queue.in_step());
}

TEST(RandomPlay, ACatalogueOfUnplayableFilesEndsWithTheBoxInsteadOfLoopingOn) {
  RandomFixture fx;
  Form1& f = fx.f();
  // Every .MPG file fails to render, so each song random play draws fails.
  fx.fake.media.by_extension[".MPG"] = {OpenResult::CannotRender, 0};
  f.random.RndSong();
  const auto boxes = fx.box_texts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), "無任何相關歌曲.");
  // There is one box per failed song, up to kMaxNestedSongs, and then the final box; the upper
  // bound allows two more.
  EXPECT_GE(boxes.size(), static_cast<std::size_t>(RandomPlay::kMaxNestedSongs)) << "each failed song had its box";
  EXPECT_LE(boxes.size(), static_cast<std::size_t>(RandomPlay::kMaxNestedSongs) + 2);
  EXPECT_FALSE(f.RandomPlaying);
  EXPECT_TRUE(f.KeyReady);
  EXPECT_FALSE(fx.fake.media.is_open());
  // Nothing claims to play: the calls that led here stop where the song failed.
  EXPECT_EQ(f.TxtSongSum, "0");
  EXPECT_FALSE(f.TmrLabelSong.Enabled());
  EXPECT_EQ(f.LblTitle.text().find("現播歌曲"), std::string::npos) << f.LblTitle.text();
  EXPECT_EQ(f.LblTitle.text().find("隨機播"), std::string::npos) << f.LblTitle.text();
}

TEST(RandomPlay, WhenTheFilesOfARunOfRandomSongsGoMissingItEndsWithTheBox) {
  RandomFixture fx;
  Form1& f = fx.f();
  f.settings.RandomLanguage = "台語";
  f.random.RndSong();
  ASSERT_TRUE(f.RandomPlaying);
  // The next random song is drawn from files that are gone.
  for (const char* name : {"t1.mpg", "t2.mpg"}) std::filesystem::remove(fx.install.path() / "songs" / name);
  // The skip draws the next random song from files that are gone.
  fx.press('D');
  EXPECT_EQ(fx.box_texts(), std::vector<std::string>{"無任何相關歌曲."});
  EXPECT_FALSE(f.RandomPlaying) << "nothing random plays any more";
  EXPECT_EQ(f.LblTitle.text().find("隨機播"), std::string::npos) << f.LblTitle.text();
}

}  // namespace
}  // namespace vocari::queue
