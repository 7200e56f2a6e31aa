/*
 * Tests ScriptRunner, which reads a text script of lines such as key, type, wait, dump and quit
 * and plays them into the main form through the fixture's event loop. ScriptTest runs the runner
 * beside a FramePresenter on the plain form fixture. Its hotkey handler records each delivered key
 * with the fake clock's time, so tests can check both order and timing. ScriptOnJukebox runs the
 * runner on the jukebox fixture and parses each line of the output stream as one JSON dump.
 * Rejected lines go to the err stream, so an empty err means every line was accepted.
 */
#include "app/script.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/frame_presenter.h"
#include "fakes/form_fixture.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari {
namespace {

struct ScriptTest : ::testing::Test {
  fakes::FormFixture f;
  FramePresenter presenter{*f.form};
  std::ostringstream out, err;
  // Declared after f, presenter, out and err because members are built in declaration order and
  // the runner takes references to all four.
  ScriptRunner runner{*f.form, presenter, out, err};
  std::vector<std::pair<long, int>> keys;  // (ms, vk)

  void SetUp() override {
    // Presenter first, then runner; TearDown removes them in the reverse order.
    f.loop.add_source(&presenter);
    f.loop.add_source(&runner);
    // The second handler argument is ignored; only the virtual key and its arrival time are kept.
    f.form->hotkey_handler = [this](int vk, int) { keys.emplace_back(f.ms(), vk); };
  }
  void TearDown() override {
    f.loop.remove_source(&runner);
    f.loop.remove_source(&presenter);
  }
};

TEST_F(ScriptTest, CommandsRunAtTheirTimesAndKeysMeetTheKeyReadyRule) {
  // Trace: the key line runs at 0 ms while Form_Load is still busy, so it is dropped. Wait 2 ends
  // at 2000, where the three digits all arrive. Wait 1.5 ends at 3500, where F5 arrives as 0x74
  // with the modifier not recorded.
  runner.load("key KP1\nwait 2\ntype 123\nwait 1.5\nkey Ctrl+F5\ndump\n");
  f.form->Form_Load();  // 1.5 s: the first key arrives while loading and is dropped
  // Four seconds carries the loop past the last key at 3500 ms, so the dump line runs too.
  f.loop.WaitSeconds(4);
  EXPECT_EQ(f.form->dropped_keys, 1);
  EXPECT_EQ(keys, (std::vector<std::pair<long, int>>{{2000, '1'}, {2000, '2'}, {2000, '3'}, {3500, 0x74}}));
  const auto dump = nlohmann::json::parse(out.str());
  EXPECT_TRUE(dump["KeyReady"].get<bool>());
  EXPECT_TRUE(runner.finished());
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptTest, BadLinesAreReportedWithTheirNumberAndSkipped) {
  runner.load("# a comment\n\nkey Hyper+Q\ntype 12a\nwait -1\nclick 10\nfly away\ndump\n");
  f.form->Form_Load();
  f.loop.WaitSeconds(0.1);
  const std::string e = err.str();
  for (const char* n : {"line 3", "line 4", "line 5", "line 6", "line 7"}) EXPECT_NE(e.find(n), std::string::npos) << n;
  EXPECT_EQ(e.find("line 1:"), std::string::npos);
  EXPECT_FALSE(out.str().empty()) << "the dump after the bad lines still ran";
}

TEST_F(ScriptTest, QuitRunsTheExitProcedure) {
  runner.load("wait 2\nquit\n");
  f.form->Form_Load();
  // The predicate never returns true, so the test depends on quit's exit procedure stopping the
  // loop.
  f.loop.run_until([] { return false; });  // returns only when the exit procedure ends the loop
  EXPECT_TRUE(f.form->exiting());
  // The quit line runs at 2000 ms, after the wait, and the exit procedure then takes its own 2000
  // ms.
  EXPECT_EQ(f.ms(), 2000 + 2000);
}

TEST_F(ScriptTest, TheFrameIsPresentedOnlyWhenSomethingChanged) {
  f.form->Form_Load();
  f.form->Timer3.set_Enabled(false);  // no slideshow or flashing prompt, as after the first key
  f.loop.WaitSeconds(3);
  // Counted after three seconds, so frames drawn during start-up are not part of the comparison.
  const int before = f.fake.screen.frames;
  f.loop.WaitSeconds(20);
  EXPECT_EQ(f.fake.screen.frames, before) << "an idle screen is not redrawn";
  f.form->ShowMessage("【靜音】");
  f.loop.WaitSeconds(0.1);
  // One change must give exactly one new frame.
  EXPECT_EQ(f.fake.screen.frames, before + 1);
  ASSERT_FALSE(f.fake.screen.last_frame.captions.empty());
  bool shown = false;
  for (const auto& c : f.fake.screen.last_frame.captions) shown |= (c.name == "LblTitle" && c.text == "【靜音】");
  EXPECT_TRUE(shown);
}

// The real jukebox behind the script: each line runs after the previous line's key has been
// handled to the end, so a dump shows what the key did.
struct ScriptOnJukebox : ::testing::Test {
  input::JukeboxFixture jb;
  FramePresenter presenter{*jb.form};
  std::ostringstream out, err;
  // Only the runner is added to the loop in SetUp; the presenter is not registered as a source
  // here.
  ScriptRunner runner{*jb.form, presenter, out, err};

  void SetUp() override { jb.loop.add_source(&runner); }
  void TearDown() override { jb.loop.remove_source(&runner); }

  std::vector<nlohmann::json> dumps() const {
    std::vector<nlohmann::json> out_dumps;
    std::istringstream lines(out.str());
    // Each dump is written as a single line, so every line of out parses on its own.
    for (std::string line; std::getline(lines, line);) out_dumps.push_back(nlohmann::json::parse(line));
    return out_dumps;
  }
  static std::string caption(const nlohmann::json& dump, const std::string& name) {
    for (const auto& c : dump["captions"])
      if (c["name"] == name) return c["text"];
    // A missing caption yields a readable placeholder, so a failed comparison names what was
    // absent.
    return "(no " + name + ")";
  }
};

TEST_F(ScriptOnJukebox, ADumpShowsWhatThePreviousKeyDid) {
  // Key sound must start on, so the first S turns it off and the second turns it back on.
  ASSERT_TRUE(jb.f().settings.KeySoundOn);
  // The fifth digit of 10002 starts the lookup, which queues the song; the third dump sees that.
  runner.load("key S\ndump\nkey S\ndump\ntype 10002\ndump\n");
  // A short wait is enough because each line runs as soon as the previous key's handling ends.
  jb.loop.WaitSeconds(0.05);
  ASSERT_TRUE(runner.finished());
  const auto d = dumps();
  ASSERT_EQ(d.size(), 3u) << out.str();
  EXPECT_EQ(caption(d[0], "LblTitle"), "【無鍵聲】");
  EXPECT_EQ(caption(d[1], "LblTitle"), "【有鍵聲】");
  EXPECT_EQ(d[2]["QueueCount"], 1) << "the lookup of the fifth digit has run";
  EXPECT_EQ(d[2]["TxtSongKey2"], "甜蜜蜜");
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptOnJukebox, LinesStillReachABoxTheKeyOpened) {
  // A definition file that cannot be written: the ratio key's write fails with a box.
  const auto ini = jb.f().deffile.path();
  std::filesystem::remove(ini);
  // A directory where the definition file should be makes the write fail, which opens a box.
  std::filesystem::create_directory(ini);
  runner.load("key Alt+S\nkey Enter\ndump\n");
  jb.loop.WaitSeconds(1);
  ASSERT_TRUE(runner.finished());
  const auto& boxes = jb.f().boxes.history();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "系統內部發生無法預期錯誤");
  EXPECT_EQ(boxes[0].answered_by, "key") << "the script's Enter answered the box";
  const auto d = dumps();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_FALSE(d[0]["message_box"]["open"].get<bool>());
  // The caption still shows the new ratio, and the dump came after the box was answered.
  EXPECT_EQ(caption(d[0], "LblTitle"), "【螢幕比例】 1:1") << "the dump ran after the key's handling ended";
}

TEST_F(ScriptOnJukebox, AnUnknownKeyIsRefusedWithItsReason) {
  runner.load("key F99999999999\nkey Ctrl+F4294967297\ndump\n");
  jb.loop.WaitSeconds(0.05);
  const std::string e = err.str();
  EXPECT_NE(e.find("script line 1: cannot run \"key F99999999999\": no such key \"F99999999999\""), std::string::npos)
      << e;
  EXPECT_NE(e.find("script line 2:"), std::string::npos) << e;
  ASSERT_EQ(dumps().size(), 1u);
}

}  // namespace
}  // namespace vocari
