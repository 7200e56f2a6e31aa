// Keys to action codes to operations, and what the dispatcher does around each operation.
#include <gtest/gtest.h>

#include "input/hotkey_table.h"
#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

struct Row {
  const char* chord;
  int code;
  const char* operation;  // what the key finally reaches
};

// The key of every non-digit action and the operation it must reach.
const Row kRows[] = {
    // clang-format off
    {"Ctrl+A", 0, "SongMENU"},       {"F1", 1, "ChangeSong"},          {"F2", 2, "RepeatSong"},
    {"F3", 3, "Slow"},               {"F4", 4, "HIFI3DOn"},            {"F5", 5, "KeyUp"},
    {"F6", 6, "KeyDown"},            {"F7", 7, "KeyNormal"},           {"F8", 8, "TrueBass"},
    {"F9", 9, "SlowSpeed"},          {"F11", 10, "FastSpeed"},         {"F10", 11, "PausePlay"},
    {"Esc", 12, "ESCControl"},       {"KPPlus", 13, "VolumeUp"},       {"KPMinus", 14, "VolumeDown"},
    {"KPMultiply", 15, "VolumeMute"}, {"Up", 16, "MenuUp"},            {"Down", 17, "MenuDown"},
    {"Right", 18, "CursorRight"},    {"Left", 19, "CursorLeft"},       {"Ctrl+K", 20, "RecordSound"},
    {"Alt+F11", 21, "ToggleVolume"}, {"Alt+F4", 22, "frmExitMSG.Show"}, {"S", 33, "SoundKey"},
    {"D", 34, "plsNext"},            {"I", 35, "InsertSong"},          {"Backspace", 36, "DelBack"},
    {"O", 37, "Song5File"},          {"X", 38, "ChangeF1"},            {"Ctrl+U", 39, "MICSong"},
    {"PageUp", 40, "PageUp"},        {"PageDown", 41, "PageDown"},     {"Enter", 42, "MenuEnter"},
    {"Ctrl+S", 43, "SoundOK"},       {"A", 44, "RndOnOff"},            {"B", 45, "MyLove"},
    {"End", 46, "TuneBoyGirl"},      {"Home", 47, "ChangeEcho"},       {"Alt+M", 48, "Mp3Song"},
    {"Ctrl+M", 49, "BoyKey"},        {"Ctrl+W", 50, "GirlKey"},        {"Ctrl+B", 51, "GirlKey"},
    {"Ctrl+Z", 52, "ChangeSongMDB"}, {"Alt+S", 53, "ChangeWindowResize"}, {"Ctrl+KPPlus", 64, "GammaAdd"},
    {"Ctrl+KPMinus", 65, "GammaSub"}, {"Ctrl+KPMultiply", 66, "Restore_Gamma"},
    // clang-format on
};

// Every operation a key reaches records its call instead of running.
void record_all(JukeboxFixture& fx) {
  // Each listed operation is wired to append its own name to fx.calls, so a press records which
  // operation it reached and runs none of them. Codes 50 and 51 both name GirlKey, so that
  // operation is wired twice with the same recorder.
  for (const Row& r : kRows) fx.record({r.operation});
}

// Each row checks three links in turn: the chord text parses, the bindings map the parsed key and
// modifiers to the row's code, and pressing it reaches exactly that one operation and leaves the
// code in last_action.
TEST(Dispatcher, EveryKeyReachesItsOperation) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  record_all(fx);
  for (const Row& r : kRows) {
    const auto chord = parse_chord(r.chord);
    ASSERT_TRUE(chord) << r.chord;
    EXPECT_EQ(f.input.bindings().code_for(chord->vk, chord->modifiers), r.code) << r.chord;
    // Cleared before each press, so the expectation below sees only what this chord recorded.
    fx.calls.clear();
    fx.press(r.chord);
    // The vector must hold exactly one name, so a press that also reached a second operation would
    // fail here.
    EXPECT_EQ(fx.calls, std::vector<std::string>{r.operation}) << r.chord;
    EXPECT_EQ(f.input.last_action, r.code) << r.chord;
  }
}

// Each digit is tried from the main row and from the keypad; for d = 7 the two keys are "7" and
// "KP7".
TEST(Dispatcher, EveryDigitKeyEntersItsDigit) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  for (int d = 0; d <= 9; ++d) {
    for (const std::string& key : {std::string(1, static_cast<char>('0' + d)), "KP" + std::to_string(d)}) {
      // The caption is emptied and the word list opened first, so the checks show this digit alone
      // was entered and that it closed the list.
      f.LblTitle2.set_Caption("");
      f.menus.transition(menu::State::WordList);
      fx.press(key);
      EXPECT_EQ(f.LblTitle2.text(), std::to_string(d)) << key;
      EXPECT_EQ(f.menus.state(), menu::State::Closed) << key << " closes the result list";
    }
  }
}

// The chords differ from registered ones only by modifiers (Shift+F5 and Ctrl+F5 against F5, Alt+A
// against A and Ctrl+A) or are keys with no binding, so modifiers must match exactly.
TEST(Dispatcher, UnregisteredCombinationsAndUnknownCodesDoNothing) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  record_all(fx);
  for (const char* chord : {"Shift+F5", "Ctrl+F5", "Alt+A", "Ctrl+Alt+A", "Q", "Shift+1", "Tab"}) fx.press(chord);
  EXPECT_TRUE(fx.calls.empty());
  // No action ran at all, so an unbound key never reaches the dispatcher's counting step.
  EXPECT_EQ(f.input.actions_run, 0u);
  // SongSkipped is set so the test can see whether the epilogue ran.
  f.SongSkipped = true;
  // 67 is one past the last code in the table (66) and 255 lies far outside it; neither reaches an
  // operation, yet the dispatcher still returns through its normal end.
  f.input.DoFunctions(67);
  f.input.DoFunctions(255);
  EXPECT_TRUE(fx.calls.empty());
  EXPECT_FALSE(f.SongSkipped) << "the epilogue still runs";
}

// Each wired operation copies the form state at the moment it runs, which shows what the
// dispatcher prepared before calling it.
TEST(Dispatcher, ActionsThatPrepareTheirOperation) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  bool skipped = false, insert_first = false, title_visible = false;
  int ratio = -1;
  f.input.operations.wire(input::Op::plsNext, [&] { skipped = f.SongSkipped; });
  f.input.operations.wire(input::Op::InsertSong, [&] { insert_first = f.InsertFirst; });
  f.input.operations.wire(input::Op::ChangeSong, [&] { title_visible = f.LblTitle.Visible(); });
  f.input.operations.wire(input::Op::ChangeWindowResize, [&] { ratio = f.settings.ScreenRatioStep; });
  // Timer1 starts enabled so that pressing D can be seen to stop it.
  f.Timer1.set_Enabled(true);
  fx.press('D');
  EXPECT_TRUE(skipped);
  EXPECT_FALSE(f.Timer1.Enabled()) << "the time texts stop before the next song";
  EXPECT_FALSE(f.SongSkipped) << "cleared by the epilogue";
  fx.press('I');
  EXPECT_TRUE(insert_first);
  // The title is hidden first, so F1 must make it visible before ChangeSong runs.
  f.LblTitle.set_Visible(false);
  fx.press(vk::F1);
  EXPECT_TRUE(title_visible);
  // Alt+S raises ScreenRatioStep by one before ChangeWindowResize reads it: from 2, the operation
  // sees 3.
  const int before = f.settings.ScreenRatioStep;
  fx.press("Alt+S");
  EXPECT_EQ(ratio, before + 1);
}

TEST(Dispatcher, PrologueKeepsTheQueueMarqueeOnlyForO) {
  struct Case {
    const char* key;
    bool marquee_kept;
  };
  // O reaches Song5File, F5 reaches KeyUp and Up reaches MenuUp; only O keeps the marquee timer
  // and the title text.
  for (const Case c : {Case{"O", true}, Case{"F5", false}, Case{"Up", false}}) {
    JukeboxFixture fx;
    Form1& f = fx.f();
    // Recording all three operations keeps their own code from running, so only the prologue's
    // effects remain to check.
    fx.record({"Song5File", "KeyUp", "MenuUp"});
    f.LblTitle.set_Caption("【待播 1 首】 scrolling");
    f.TmrLabelSong.set_Enabled(true);
    f.CaptionGoodBye.set_Visible(true);
    f.TmrFlashWord.set_Enabled(true);
    f.Timer3.set_Enabled(true);
    fx.press(c.key);
    EXPECT_EQ(f.TmrLabelSong.Enabled(), c.marquee_kept) << c.key;
    // The title text is empty exactly when the marquee was not kept.
    EXPECT_EQ(f.LblTitle.text().empty(), !c.marquee_kept) << c.key;
    // The goodbye caption, the flash timer and Timer3 are switched off for all three keys.
    EXPECT_FALSE(f.CaptionGoodBye.Visible()) << c.key;
    EXPECT_FALSE(f.TmrFlashWord.Enabled()) << c.key;
    EXPECT_FALSE(f.Timer3.Enabled()) << c.key;
  }
}

TEST(Dispatcher, AFailingOperationIsLoggedAndSkipsTheEpilogue) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // KeyUp throws, which makes code 5 fail partway through.
  f.input.operations.wire(input::Op::KeyUp, [] { throw std::runtime_error("filter gone"); });
  f.SongSkipped = true;
  f.HideNameList = true;
  // vk::F1 + 4 is F5, whose code 5 reaches KeyUp.
  fx.press(vk::F1 + 4);
  EXPECT_TRUE(f.SongSkipped);
  EXPECT_TRUE(f.HideNameList);
  const std::string log = fx.log();
  // The log entry names DoFunctions and carries the exception's message.
  EXPECT_NE(log.find("DoFunctions"), std::string::npos) << log;
  EXPECT_NE(log.find("filter gone"), std::string::npos) << log;

  // KeyDown is recorded so the next action can finish normally.
  fx.record({"KeyDown"});
  // vk::F1 + 5 is F6, which reaches KeyDown.
  fx.press(vk::F1 + 5);
  EXPECT_FALSE(f.SongSkipped) << "the next action that ends clears them";
  EXPECT_FALSE(f.HideNameList);
}

TEST(Dispatcher, KeysBeforeStartUpEndsAreDroppedForGood) {
  // A bare FormFixture does not start the form, so keys arrive before start-up has ended.
  fakes::FormFixture fx;
  Form1& f = *fx.form;
  int reached = 0;
  f.input.operations.wire(input::Op::KeyUp, [&] { ++reached; });
  fx.key(vk::F1 + 4);
  fx.loop.DoEvents();
  EXPECT_EQ(reached, 0);
  // The early key is counted as dropped rather than held back for later.
  EXPECT_EQ(f.dropped_keys, 1);
  f.Form_Load();
  // Start-up runs and a second of loop time passes, which would give a queued key its chance to
  // reach KeyUp.
  fx.loop.WaitSeconds(1);
  EXPECT_EQ(reached, 0) << "a dropped key does not come back later";
  // The same key after start-up reaches KeyUp once.
  fx.key(vk::F1 + 4);
  fx.loop.DoEvents();
  EXPECT_EQ(reached, 1);
}

TEST(Dispatcher, KeysDuringALongOperationAreDropped) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  int reached = 0;
  f.input.operations.wire(input::Op::KeyDown, [&] { ++reached; });
  // The KeyUp operation stands in for a long one: it clears KeyReady, lets F6 arrive and lets the
  // loop run for a second while the flag is still down.
  f.input.operations.wire(input::Op::KeyUp, [&] {
    f.KeyReady = false;  // a long operation
    fx.key(vk::F1 + 5);
    f.WaitSeconds(1);
    // KeyReady is restored before returning, so a key deferred rather than dropped would still
    // reach KeyDown afterwards.
    f.KeyReady = true;
  });
  fx.press(vk::F1 + 4);
  // Loop time after the press would run any F6 held back; reached staying 0 shows it was dropped.
  fx.loop.WaitSeconds(1);
  EXPECT_EQ(reached, 0);
}

TEST(Dispatcher, KeysGoToAnOpenWarningBox) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  int reached = 0;
  f.input.operations.wire(input::Op::MenuEnter, [&] { ++reached; });
  f.input.operations.wire(input::Op::KeyUp, [&] { ++reached; });
  // Both keys are queued before the box opens; otherwise F5 would reach KeyUp and Return would
  // reach MenuEnter.
  fx.key(vk::F1 + 4);  // swallowed by the box
  fx.key(vk::Return);  // answers it
  // The box takes the queued keys as its input and returns once Return has answered it.
  f.boxes.MsgBox("缺少檔案", BoxIcon::Error, Form1::kWarningTitle);
  EXPECT_FALSE(f.boxes.is_open());
  ASSERT_FALSE(f.boxes.history().empty());
  EXPECT_EQ(f.boxes.history().back().answered_by, "key");
  fx.loop.WaitSeconds(0.1);
  EXPECT_EQ(reached, 0) << "keys the box took are not queued for later";
}

TEST(Dispatcher, UnwiredOperationsLeaveARecord) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  // Wiring an empty function leaves the operation unwired, which the next line confirms.
  f.input.operations.wire(input::Op::GammaAdd, {});  // as if not built yet
  ASSERT_FALSE(f.input.operations.wired(input::Op::GammaAdd));
  // Ctrl+KPPlus is code 64, whose operation is GammaAdd.
  fx.press("Ctrl+KPPlus");
  ASSERT_FALSE(f.unwired.calls().empty());
  // The unwired call is recorded under the operation's name.
  EXPECT_EQ(f.unwired.calls().back(), "GammaAdd");
}

}  // namespace
}  // namespace vocari::input
