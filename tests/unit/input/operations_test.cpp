// The operation table: every operation is wired by the subsystem that implements it or is
// pending for a feature still to build; names resolve both ways; key-code files are checked.
#include <gtest/gtest.h>

#include <set>

#include "input/key_codes.h"
#include "input/operations.h"
#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

std::vector<Op> all_ops() {
  std::vector<Op> v;
  for (std::size_t i = 0; i < kOpCount; ++i) v.push_back(static_cast<Op>(i));
  return v;
}

TEST(Operations, EveryOperationIsWiredOrPendingNeverBoth) {
  JukeboxFixture fx;  // the real Form1, started, with its real wiring
  Form1& f = fx.f();
  for (Op op : all_ops()) {
    const bool wired = f.input.operations.wired(op), pending = is_pending(op);
    EXPECT_NE(wired, pending) << name_of(op) << (wired ? " is wired and pending" : " is neither wired nor pending");
  }
  std::set<Op> seen;
  for (Op op : pending_operations()) EXPECT_TRUE(seen.insert(op).second) << name_of(op) << " is pending twice";
}

TEST(Operations, NamesAreDistinctAndResolveBack) {
  std::set<std::string_view> names;
  for (Op op : all_ops()) {
    EXPECT_TRUE(names.insert(name_of(op)).second) << name_of(op);
    EXPECT_EQ(op_named(name_of(op)), op) << name_of(op);
  }
  for (const char* unknown : {"", "digit", "slow", "Slowspeed", "StopMidi", "CloseOtherMenu", "VolumeUp "})
    EXPECT_FALSE(op_named(unknown)) << unknown;
}

// F3 and the keypad's "練唱" reach the practice loop, F9 the slow tempo: two operations.
TEST(Operations, PracticeAndSlowTempoAreDifferentOperations) {
  EXPECT_EQ(HotKeyTable[3].operation, Op::Slow);
  EXPECT_EQ(HotKeyTable[9].operation, Op::SlowSpeed);
  EXPECT_EQ(Keypad::operation_of(23), Op::Slow);

  JukeboxFixture fx;
  fx.record({"Slow"});
  Form1& f = fx.f();
  const int tempo_before = f.sldTempo.Value;
  fx.press(vk::F1 + 2);
  ASSERT_FALSE(fx.calls.empty());
  EXPECT_EQ(fx.calls.back(), "Slow");
  EXPECT_EQ(f.sldTempo.Value, tempo_before) << "the practice key leaves the tempo alone";
}

TEST(Operations, ActionNamesCoverEveryCode) {
  for (int code = 0; code < kActionCount; ++code) {
    const std::string_view name = action_name(code);
    if (digit_of_code(code))
      EXPECT_EQ(name, "digit") << code;
    else
      EXPECT_TRUE(op_named(name)) << code << " " << name;
  }
  EXPECT_EQ(action_name(22), "frmExitMSG.Show");
  EXPECT_EQ(action_name(67), "");
}

// A key-code CSV file whose label column names operations: a row naming an operation that
// does not exist, or another code's, is refused with a log entry that names it.
TEST(Operations, KeyCodeFileNamesAreCheckedWhenLoaded) {
  JukeboxFixture fx;
  Form1& f = fx.f();
  std::string csv = "label,key,modifiers\n";
  for (int code = 0; code < kCustomKeyCount; ++code) {
    std::string label(action_name(code));
    if (code == 5) label = "KeyUpp";   // a typo
    if (code == 6) label = "KeyUp";    // another code's operation
    if (code == 7) label = "正調 F7";  // the file's own words: not checked
    if (code == 8) label = "8";        // a row number: not checked
    csv += label + "," + std::to_string(0x41 + code % 26) + "," + std::to_string(code / 26) + "\n";
  }
  fx.install.write("KeyCode.csv", csv);
  f.input.RegisterHotKeys();
  ASSERT_TRUE(f.input.custom_keys());
  const KeyBindings& b = f.input.bindings();
  EXPECT_EQ(b.code_for(0x41 + 4, 0), 4);
  EXPECT_FALSE(b.code_for(0x41 + 5, 0)) << "the misspelt row has no key";
  EXPECT_FALSE(b.code_for(0x41 + 6, 0)) << "the row naming another code's operation has no key";
  EXPECT_EQ(b.code_for(0x41 + 7, 0), 7);
  EXPECT_EQ(b.code_for(0x41 + 8, 0), 8);
  EXPECT_EQ(b.code_for(0x41 + 23 % 26, 0), 23) << "digit rows are named \"digit\"";
  const std::string log = fx.log();
  EXPECT_NE(log.find("CustomKey"), std::string::npos) << log;
  EXPECT_NE(log.find("\"KeyUpp\" is no operation"), std::string::npos) << log;
  EXPECT_NE(log.find("\"KeyUp\" is not the operation of this code (\"KeyDown\")"), std::string::npos) << log;
  EXPECT_EQ(log.find("正調"), std::string::npos) << log;
}

}  // namespace
}  // namespace vocari::input
