// The reservation queue: appending picks, refusing an immediate repeat, moving the last
// pick forward, removing the head, showing the queue and erasing typed digits.
#include <gtest/gtest.h>

#include <random>

#include "queue/reservation_queue.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari::queue {
namespace {

using input::JukeboxFixture;
using Titles = std::vector<std::string>;

// The titles expected in the queue for codes 10001 to 10004.
constexpr const char* A = "月亮代表我的心";
constexpr const char* B = "甜蜜蜜";
constexpr const char* C = "童話";
constexpr const char* D = "小幸運";

TEST(ReservationQueue, FirstPickStartsPlaybackAndTheColumnsHoldTheRecord) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  fx.type("10001");
  EXPECT_EQ(fx.titles(), Titles{A});
  // Each column holds one entry for the first pick, so all eight stay in step.
  EXPECT_EQ(f.queue.LstSong, Titles{"10001"});
  EXPECT_EQ(f.queue.LstSinger, Titles{"鄧麗君"});
  EXPECT_EQ(f.queue.LstChannel, Titles{"左"});
  EXPECT_EQ(f.queue.LstSex, Titles{"男"});
  EXPECT_EQ(f.queue.LstLang, Titles{"國語"});
  EXPECT_EQ(f.queue.LstNum, Titles{"2"});
  EXPECT_EQ(f.queue.LstSongPath, Titles{"/songs/x.mpg"});
  EXPECT_EQ(f.QueueCount, 1);
  EXPECT_EQ(f.TxtSongSum, "1");
  EXPECT_TRUE(f.Timer1keycode.Enabled()) << "the first song into an empty queue starts playing";
  EXPECT_EQ(f.LblTitle.text(), std::string("10001 ") + A);
  EXPECT_TRUE(f.LblTitle.Visible());
  EXPECT_EQ(f.LblTitle2.text(), "");

  // Turned off so that picking the second song can be seen not to turn it on again.
  f.Timer1keycode.set_Enabled(false);
  fx.type("10002");
  EXPECT_EQ(fx.titles(), (Titles{A, B}));
  EXPECT_EQ(f.TxtSongSum, "2");
  EXPECT_FALSE(f.Timer1keycode.Enabled()) << "later songs only wait";
  EXPECT_TRUE(f.queue.in_step());
}

TEST(ReservationQueue, RepeatOfTheLastPickIsRefusedButAnEarlierOneIsAccepted) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // An empty handler keeps the first song from loading.
  f.Timer1keycode.on_tick([] {});  // the songs have no files: keep the first one from loading
  fx.type("10001");
  const long before = fx.ms();
  fx.type("10001");
  EXPECT_EQ(fx.titles(), Titles{A});
  EXPECT_EQ(f.LblTitle.text(), "【 此歌已點 】");
  EXPECT_TRUE(f.LblTitle.Visible());
  EXPECT_EQ(f.LblTitle2.text(), "");
  // The refusal holds the caller for about a second of virtual time.
  EXPECT_GE(fx.ms() - before, 1000) << "the refusal stays for a second";

  fx.type("10002");
  fx.type("10001");
  // Only a repeat of the last pick is refused; 10001 after 10002 is accepted.
  EXPECT_EQ(fx.titles(), (Titles{A, B, A}));
  EXPECT_EQ(f.TxtSongSum, "3");
  EXPECT_TRUE(f.queue.in_step());
}

TEST(ReservationQueue, InsertMovesTheLastPickBehindThePlayingSongOnce) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (const char* n : {"10001", "10002", "10003", "10004"}) fx.type(n);
  // 'I' moves the last pick (10004) to just behind the playing head, and the others shift back by
  // one.
  fx.press('I');
  EXPECT_EQ(fx.titles(), (Titles{A, D, B, C}));
  EXPECT_EQ(f.queue.LstSong, (Titles{"10001", "10004", "10002", "10003"}));
  // The path column moves with the title, so the columns stay in step.
  EXPECT_EQ(f.queue.LstSongPath, (Titles{"/songs/x.mpg", "/songs/d.mpg", "/songs/x.mpg", "/songs/x.mpg"}));
  EXPECT_EQ(f.QueueCount, 4);
  EXPECT_EQ(f.LblTitle.text(), std::string("【插歌優先】") + D);
  EXPECT_TRUE(f.Timer2keycode.Enabled());
  // InsertFirst is cleared, so a second 'I' is refused with 【歌曲已插過】.
  EXPECT_FALSE(f.InsertFirst);
  EXPECT_TRUE(f.queue.in_step());

  fx.press('I');
  EXPECT_EQ(fx.titles(), (Titles{A, D, B, C})) << "a repeated insert changes nothing";
  EXPECT_EQ(f.LblTitle.text(), "【歌曲已插過】");
}

TEST(ReservationQueue, InsertDoesNothingWhenItHasNothingToMove) {
  struct Case {
    const char* name;
    std::vector<const char*> picks;
    std::function<void(Form1&)> before;
  };
  // Each case breaks one condition of the move: fewer than three entries, InsertAllowed false, an
  // empty TxtSongCode, or random play.
  const Case cases[] = {
      {"fewer than three entries", {"10001", "10002"}, [](Form1&) {}},
      {"after menu navigation", {"10001", "10002", "10003"}, [](Form1& f) { f.InsertAllowed = false; }},
      {"no number", {"10001", "10002", "10003"}, [](Form1& f) { f.catalogue.TxtSongCode.clear(); }},
      {"random play", {"10001", "10002", "10003"}, [](Form1& f) { f.RandomPlaying = true; }},
  };
  for (const auto& c : cases) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    for (const char* n : c.picks) fx.type(n);
    const Titles before = fx.titles();
    c.before(f);
    f.LblTitle.set_Caption("");
    // InsertFirst is set so that only the case's own condition stops the move.
    f.InsertFirst = true;
    f.queue.InsertSong();
    EXPECT_EQ(fx.titles(), before) << c.name;
    EXPECT_EQ(f.LblTitle.text(), "") << c.name << ": no message";
  }
}

TEST(ReservationQueue, InsertAfterARefusedLookupKeepsTheQueue) {
  // The last number typed is listed without a file: the current record shows that song,
  // which is not in the queue. Moving it in would drop the real last pick.
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (const char* n : {"10001", "10002", "10003"}) fx.type(n);
  fx.type("10005");
  EXPECT_EQ(f.LblTitle.text(), "【歌庫有記錄但硬碟無此歌曲】");
  fx.press('I');
  EXPECT_EQ(fx.titles(), (Titles{A, B, C}));
  EXPECT_TRUE(f.queue.in_step());
}

TEST(ReservationQueue, DelSongRemovesTheHead) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (const char* n : {"10001", "10002"}) fx.type(n);
  // Removing the head also clears the typed song code.
  f.queue.DelSong();
  EXPECT_EQ(fx.titles(), Titles{B});
  EXPECT_EQ(f.TxtSongSum, "1");
  EXPECT_EQ(f.catalogue.TxtSongCode, "");
  f.queue.DelSong();
  EXPECT_TRUE(f.queue.empty());
  EXPECT_EQ(f.TxtSongSum, "0");
  // DelSong on an empty queue keeps the count at 0 and stops the marquee timer.
  f.TmrLabelSong.set_Enabled(true);
  f.queue.DelSong();
  EXPECT_EQ(f.QueueCount, 0);
  EXPECT_EQ(f.TxtSongSum, "0");
  EXPECT_FALSE(f.TmrLabelSong.Enabled()) << "an empty queue stops the marquee";

  // Random play: the count reads 1 over empty columns.
  f.TxtSongSum = "1";
  f.catalogue.TxtSongCode = "10001";
  f.queue.DelSong();
  EXPECT_EQ(f.catalogue.TxtSongCode, "");
  // The count text of 1 is left alone over empty columns.
  EXPECT_EQ(f.TxtSongSum, "1");
  EXPECT_TRUE(f.queue.in_step());
}

TEST(ReservationQueue, OShowsTheWaitingSongsAndHidesThemAgain) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (const char* n : {"10001", "10002", "10003"}) fx.type(n);
  f.CurrentSongCode = "10001";
  f.CurrentSongName = A;
  fx.press('O');
  // The waiting count leaves out the playing head, so three entries give 2.
  const std::string line = std::string(" 【待播 2 首】  【現播歌曲: 10001 ") + A + "】  1:" + B + " 2:" + C + "  ";
  EXPECT_EQ(f.LblTitle.text(), line);
  // QueueText lists only the waiting songs, numbered from 1.
  EXPECT_EQ(f.queue.QueueText, std::string("1:") + B + " 2:" + C + " ");
  EXPECT_TRUE(f.QueueShown);
  EXPECT_TRUE(f.TmrLabelSong.Enabled());
  EXPECT_FALSE(f.Timer2keycode.Enabled()) << "a scrolling queue is not hidden";

  fx.loop.WaitSeconds(1);
  EXPECT_NE(f.LblTitle.text(), line) << "the line scrolls";
  // A scrolled line is a rotation of the original, so it must be found inside the line written
  // twice.
  EXPECT_NE((line + line).find(f.LblTitle.text()), std::string::npos) << "and stays: " << f.LblTitle.text();

  fx.press('O');
  EXPECT_EQ(f.LblTitle.text(), "");
  EXPECT_FALSE(f.QueueShown);
  EXPECT_FALSE(f.TmrLabelSong.Enabled());
  EXPECT_TRUE(f.Timer2keycode.Enabled());
}

TEST(ReservationQueue, QueueDisplayVariants) {
  struct Case {
    const char* name;
    std::function<void(Form1&)> setup;
    std::string shown;
    bool marquee;
  };
  // Only "nothing queued" leaves the marquee off. The two other cases scroll their line.
  const Case cases[] = {
      {"nothing queued", [](Form1&) {}, " 【待播 0 首】  【現播歌曲:   】   ", false},
      {"all songs played", [](Form1& f) { f.CaptionGoodBye.set_Visible(true); }, "【 全部歌曲播完 】", true},
      {"random play",
       [](Form1& f) {
         f.RandomPlaying = true;
         f.TxtSongSum = "1";
         f.queue.RandomCode = "20001";
         f.queue.RandomName = "隨機歌";
       },
       " 【隨機播】 歌號:20001 隨機歌 ", true},
  };
  for (const auto& c : cases) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    c.setup(f);
    // Hidden first so the check below shows that Song5File or the marquee makes the line visible.
    f.LblTitle.set_Visible(false);
    f.queue.Song5File();
    EXPECT_EQ(f.LblTitle.text(), c.shown) << c.name;
    EXPECT_EQ(f.TmrLabelSong.Enabled(), c.marquee) << c.name;
    fx.loop.WaitSeconds(0.15);  // the marquee's first tick shows the line
    EXPECT_TRUE(f.LblTitle.Visible()) << c.name;
  }
}

TEST(ReservationQueue, HidingTheQueueDuringRandomPlayShowsTheRandomSong) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  f.RandomPlaying = true;
  f.queue.RandomCode = "20001";
  f.queue.RandomName = "隨機歌";
  f.TxtSongKey5 = "女";
  f.QueueShown = true;
  f.LblTitle.set_Visible(true);
  f.queue.Song5File();
  EXPECT_EQ(f.LblTitle.text(), "【歌號:20001 女 隨機歌】");
  // A hidden queue during random play shows the random song with alignment 1 and no marquee.
  EXPECT_EQ(f.LblTitle.CaptionAligmend(), 1);
  EXPECT_FALSE(f.TmrLabelSong.Enabled());
  EXPECT_TRUE(f.Timer2keycode.Enabled());
}

TEST(ReservationQueue, BackspaceErasesTheLastTypedDigit) {
  struct Case {
    std::string typed, left;
  };
  // Backspace with nothing typed is included and erases nothing.
  const Case cases[] = {{"123", "12"}, {"1", ""}, {"", ""}};
  for (const auto& c : cases) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    fx.type(c.typed);
    f.LblTitle2.set_Visible(false);
    fx.fake.sound.played.clear();
    fx.press(input::vk::Back);
    EXPECT_EQ(f.LblTitle2.text(), c.left) << c.typed;
    // The digit line is visible whenever digits were typed, even when one digit becomes "".
    EXPECT_EQ(f.LblTitle2.Visible(), !c.typed.empty()) << c.typed;
    // Each backspace beeps exactly once at 100 Hz for 50 ms, even with nothing to erase.
    ASSERT_EQ(fx.fake.sound.played.size(), 1u) << c.typed;
    EXPECT_EQ(fx.fake.sound.played[0].kind, "beep");
    EXPECT_EQ(fx.fake.sound.played[0].frequency_hz, 100);
    EXPECT_EQ(fx.fake.sound.played[0].duration_ms, 50);
  }
  JukeboxFixture quiet;
  quiet.f().settings.KeySoundOn = false;
  quiet.press(input::vk::Back);
  EXPECT_TRUE(quiet.fake.sound.played.empty()) << "no beep with the key sounds off";
}

// Keys at 30 a second, chosen at random, through the dispatcher: after each one the eight
// columns, the count and its text agree and the scratch columns are empty.
TEST(ReservationQueue, RandomKeysKeepTheColumnsInStep) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // plsNext is wired to DelSong so that key removes the head.
  fx.f().input.operations.wire(input::Op::plsNext, [&f] { f.queue.DelSong(); });
  f.Timer1keycode.on_tick([] {});  // the songs have no files: keep the first one from loading
  // A fixed seed makes the run of 2000 actions repeatable.
  std::mt19937 rng(20261211);
  const std::vector<int> codes = {23, 24, 25, 54, 55, 56, 57, 58, 33, 34, 35, 36, 37, 12, 42, 70};
  const std::vector<std::string> numbers = {"10001", "10002", "10003", "10004", "10005", "00001", "99999"};
  std::uniform_int_distribution<std::size_t> pick_code(0, codes.size() - 1), pick_number(0, numbers.size() - 1);
  // About 30% of actions type a whole number instead of a single key.
  std::bernoulli_distribution whole_number(0.3);
  std::size_t longest = 0;
  auto act = [&](int code) {
    f.input.DoFunctions(static_cast<std::uint8_t>(code));
    // 33 ms per key gives about 30 keys a second.
    fx.fake.clock.advance(std::chrono::milliseconds(33));
    fx.loop.DoEvents();
  };
  for (int i = 0; i < 2000; ++i) {
    if (whole_number(rng)) {
      // Digit keys map to codes 23 onward: '0' is 23 and '9' is 32.
      for (char d : numbers[pick_number(rng)]) act(23 + (d - '0'));
    } else {
      act(codes[pick_code(rng)]);
    }
    ASSERT_TRUE(f.queue.in_step()) << "after action " << i;
    ASSERT_EQ(f.TxtSongSum, std::to_string(f.queue.size())) << "after action " << i;
    longest = std::max(longest, f.queue.size());
  }
  // A queue that never grew past two entries would make the checks above trivial.
  EXPECT_GT(longest, 2u) << "the run must have built up a queue to test anything";
}

}  // namespace
}  // namespace vocari::queue
