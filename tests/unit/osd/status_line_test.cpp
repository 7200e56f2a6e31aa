/*
 * Drives a loaded Form1 on the fixture's event loop to check the status line timers. These are the
 * hide timer that clears a message after its interval, the marquee that rotates the caption, the
 * welcome line that follows the last song, and the flash timer that blinks the start prompt and
 * the closing caption. Time only moves when a test waits on the loop, so each check is placed just
 * before or just after an expected tick. Probe adds a second timer to the same loop, so that a
 * caption can be sampled while the flash tick is waiting inside itself.
 */
#include <gtest/gtest.h>

#include "fakes/form_fixture.h"

namespace vocari {
namespace {

using fakes::FormFixture;

std::string ini_with(const std::string& extra) { return FormFixture::default_ini() + extra; }

// Loads the form before any test code runs; the one-second wait lets the start-up hide tick fire,
// so that tick cannot clear a message the test shows later.
struct Loaded : FormFixture {
  explicit Loaded(const std::string& ini = default_ini()) : FormFixture(ini) {
    form->Form_Load();
    loop.WaitSeconds(1);  // the start-up hide tick has run
  }
  void run_ms(int ms) { loop.WaitSeconds(ms / 1000.0); }
};

TEST(StatusLine, MessagesHideAfterTheLastIntervalSet) {
  struct Case {
    int interval_ms;
  } cases[] = {{2000}, {8000}, {5000}};
  for (const Case& k : cases) {
    Loaded f;
    Form1& form = *f.form;
    form.Timer3.set_Enabled(false);  // the flashing prompt's waits would blur the timing
    form.Timer2keycode.set_Enabled(false);
    form.Timer2keycode.set_Interval(k.interval_ms);
    form.ShowMessage("【靜音】");
    form.LblTitle2.set_Caption("123");
    form.LblTitle3.set_Visible(true);
    form.CaptionPaPaHand.set_Visible(true);
    form.QueueShown = true;
    // Waiting 10 ms less than the interval and then 20 ms more brackets the hide tick: with 5000
    // the caption is checked at 4990 ms (still shown) and at 5010 ms (cleared).
    f.run_ms(k.interval_ms - 10);
    EXPECT_EQ(form.LblTitle.text(), "【靜音】") << k.interval_ms;
    f.run_ms(20);
    EXPECT_EQ(form.LblTitle.text(), "") << k.interval_ms;
    EXPECT_EQ(form.LblTitle2.text(), "");
    EXPECT_FALSE(form.LblTitle3.Visible());
    EXPECT_FALSE(form.CaptionPaPaHand.Visible());
    EXPECT_FALSE(form.QueueShown);
    EXPECT_FALSE(form.Timer2keycode.Enabled()) << "each message is hidden once";
    // The interval stays for the next message.
    form.ShowMessage("【下一個】");
    // The second message is cleared after the same interval, so the value set before the first
    // message still holds after the first hide.
    f.run_ms(k.interval_ms + 10);
    EXPECT_EQ(form.LblTitle.text(), "");
  }
}

TEST(StatusLine, TheHideTickLeavesTheWelcomeLine) {
  Loaded f;
  f.form->ShowMessage("歡迎光臨");
  f.form->LblTitle2.set_Caption("12");
  // 2100 ms lets a hide tick run; it clears LblTitle2 but leaves the welcome text in LblTitle.
  f.run_ms(2100);
  EXPECT_EQ(f.form->LblTitle.text(), "歡迎光臨");
  EXPECT_EQ(f.form->LblTitle2.text(), "");
}

TEST(StatusLine, MarqueeRotatesTwoCharactersPerTickAndIsNeverHidden) {
  Loaded f;
  Form1& form = *f.form;
  form.ShowMessage("【下首準備】- 月亮");
  form.LblTitle.set_Visible(false);
  form.TmrLabelSong.set_Enabled(true);
  f.run_ms(100);  // first tick after 100 ms
  EXPECT_TRUE(form.LblTitle.Visible());
  // The caption has ten characters and each tick moves the first two to the end, so five ticks
  // bring it back to where it started.
  EXPECT_EQ(form.LblTitle.text(), "首準備】- 月亮【下");
  // After the first tick the marquee runs every 300 ms, and the hide timer stays off while it
  // scrolls.
  EXPECT_EQ(form.TmrLabelSong.Interval(), 300);
  EXPECT_FALSE(form.Timer2keycode.Enabled());
  f.run_ms(300);
  EXPECT_EQ(form.LblTitle.text(), "備】- 月亮【下首準");
  f.run_ms(300 * 3);
  EXPECT_EQ(form.LblTitle.text(), "【下首準備】- 月亮") << "five ticks of two characters: a full turn";
  f.run_ms(5000);
  EXPECT_FALSE(form.LblTitle.text().empty()) << "the hide timer never clears a scrolling line";
}

TEST(StatusLine, ShortMarqueeCaptionsStayUnchanged) {
  for (const char* text : {"", "歌", "歌曲", "ab"}) {
    // rotated counts characters, not bytes: "歌曲" is six UTF-8 bytes but only two characters, so
    // like every caption under three characters it comes back unchanged.
    EXPECT_EQ(osd::StatusLine::rotated(text), text);
  }
  // With three or more characters the first two move to the end, so "abc" becomes "cab".
  EXPECT_EQ(osd::StatusLine::rotated("abc"), "cab");
  EXPECT_EQ(osd::StatusLine::rotated("月亮x"), "x月亮");
}

TEST(StatusLine, AfterTheLastSongTheWelcomeLineReplacesTheEndNotice) {
  struct Case {
    const char* random_off;
    std::string after_first_tick;
  } cases[] = {{"1", "歡迎光臨"}, {"0", "全部歌曲播完 】【 "}};
  for (const Case& k : cases) {
    Loaded f(ini_with(std::string("[隨機播]\n啟動=") + k.random_off + "\n"));
    Form1& form = *f.form;
    form.LblTitle.set_Caption("【 全部歌曲播完 】");
    form.TmrLabelSong.set_Enabled(true);
    f.run_ms(100);
    EXPECT_EQ(form.LblTitle.text(), k.after_first_tick) << k.random_off;
    if (std::string(k.random_off) == "1") {
      f.run_ms(300);
      EXPECT_EQ(form.LblTitle.text(), "光臨歡迎");
    }
  }
}

// Samples a caption every 50 ms; the flash tick waits inside itself, so what it shows is
// seen by another timer running during those waits.
struct Probe {
  Probe(EventLoop& loop, const osd::Caption& c) : timer(loop, "probe", 50, true) {
    timer.on_tick([&c, this, &loop] {
      // The loop's count is divided by 1000 to give the millisecond stamps that at() looks up; a
      // hidden or empty caption is recorded as an empty string.
      seen.push_back({loop.now().count() / 1000, c.Visible() && !c.text().empty() ? c.text() : ""});
    });
  }
  // What was shown at `ms` after `start_ms` (the sample at that time).
  std::string at(long ms) const {
    // Only an exact stamp matches, so a time that falls between samples gets the marker below.
    for (const auto& [t, text] : seen)
      if (t == ms) return text;
    return "<no sample>";
  }
  Timer timer;
  std::vector<std::pair<long, std::string>> seen;
};

TEST(StatusLine, FlashPromptIsOnHalfASecondThenOffForOneInterval) {
  Loaded f;
  Form1& form = *f.form;
  const long t0 = f.ms();
  Probe probe(f.loop, form.CaptionStartWord);
  form.TmrFlashWord.set_Enabled(true);
  // 1400 ms covers the first tick at 100 ms and several on/off changes after it.
  f.run_ms(1400);
  // The first tick (100 ms) sets the prompt on the still hidden control and shows it empty.
  EXPECT_EQ(probe.at(t0 + 650), "") << "off until the next tick";
  EXPECT_EQ(probe.at(t0 + 750), "..請點歌..") << "one interval later it shows";
  EXPECT_EQ(probe.at(t0 + 1150), "..請點歌..");
  EXPECT_EQ(probe.at(t0 + 1250), "") << "cleared after half a second";
  EXPECT_EQ(probe.at(t0 + 1350), "..請點歌..");
  EXPECT_TRUE(form.CaptionStartWord.Visible());
}

TEST(StatusLine, EndCaptionIsOffOneSecondThenOnOneSecondCentred) {
  Loaded f(ini_with("[歌曲播畢]\n文字=謝謝光臨\n"));
  Form1& form = *f.form;
  const long t0 = f.ms();
  Probe probe(f.loop, form.CaptionGoodBye);
  form.CaptionGoodBye.set_Visible(true);
  form.GoodByeFlash = true;
  form.TmrFlashWord.set_Enabled(true);
  f.run_ms(4300);
  // At 50 ms, before the first flash tick, the caption still shows the text it had before the
  // flashing started.
  EXPECT_EQ(probe.at(t0 + 50), "歌曲播畢");
  EXPECT_EQ(probe.at(t0 + 150), "") << "off one second";
  EXPECT_EQ(probe.at(t0 + 1050), "");
  EXPECT_EQ(probe.at(t0 + 1150), "謝謝光臨") << "on one second";
  EXPECT_EQ(probe.at(t0 + 2050), "謝謝光臨");
  EXPECT_EQ(probe.at(t0 + 2250), "") << "the next cycle starts off";
  EXPECT_EQ(probe.at(t0 + 3350), "謝謝光臨");
  // The caption is centred on an 800 x 600 screen at 15 units per pixel: left is (12000 minus the
  // caption's width) / 2, and top is worked out the same way from 9000.
  EXPECT_EQ(form.CaptionGoodBye.Left(), (800 * 15 - form.CaptionGoodBye.Width()) / 2);
  EXPECT_EQ(form.CaptionGoodBye.Top(), (600 * 15 - form.CaptionGoodBye.Height()) / 2);
}

}  // namespace
}  // namespace vocari
