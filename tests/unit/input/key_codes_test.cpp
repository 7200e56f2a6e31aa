// Custom key codes: the key-code file, its fallbacks, and the keys it registers.
#include <gtest/gtest.h>

#include "input/key_codes.h"
#include "jukebox_fixture.h"

namespace vocari::input {
namespace {

// Row i: label, key, modifiers. Code i gets the letter 'A' + i % 26 with Shift for the
// second round and Alt for the third, so every code has a distinct key.
std::vector<AccessRow> remapped_rows(std::size_t n) {
  // Rows hold text cells, in the form the key-code file gives them.
  std::vector<AccessRow> rows;
  for (std::size_t i = 0; i < n; ++i) {
    // Rows 0 to 25 take no modifier, 26 to 51 kShift and 52 onward kAlt; row 70 would take kAlt
    // and the letter 'A' + 18, which is 'S'.
    const int mods = i < 26 ? 0 : (i < 52 ? kShift : kAlt);
    // The key cell is the letter's character code in decimal: row 5 gives 'F', written as "70".
    rows.push_back({"row" + std::to_string(i), std::to_string('A' + i % 26), std::to_string(mods)});
  }
  return rows;
}

struct KeyFileFixture : JukeboxFixture {
  // Starts the jukebox again with the key-code file in place.
  void restart_with(const std::vector<AccessRow>& rows) {
    // An empty KeyCode.MDB is written so the file is found; its rows come from the fake table
    // store, keyed by file name and table name.
    install.write("KeyCode.MDB", "");
    fake.access_tables.tables[{"KeyCode.MDB", "KeyCode"}] = rows;
    // RegisterHotKeys reads the key-code file again and rebuilds the bindings from it.
    f().input.RegisterHotKeys();
  }
};

TEST(CustomKeys, EachCodeAnswersExactlyTheKeyOfItsRow) {
  KeyFileFixture fx;
  Form1& f = fx.f();
  // Seventy rows are supplied, and the loop below checks codes only up to kCustomKeyCount.
  fx.restart_with(remapped_rows(70));
  ASSERT_TRUE(f.input.custom_keys());
  const KeyBindings& b = f.input.bindings();
  for (int code = 0; code < kCustomKeyCount; ++code) {
    const int key = 'A' + code % 26;
    const int mods = code < 26 ? 0 : (code < 52 ? kShift : kAlt);
    EXPECT_EQ(b.code_for(key, mods), code) << code;
    // Every other modifier value, including the combination 3, is tried so that a code answers
    // only its row's exact modifiers.
    for (int other : {0, 1, 2, 4, 3}) {
      if (other == mods) continue;
      EXPECT_NE(b.code_for(key, other), code) << code << " with modifiers " << other;
    }
  }
  // Once the file is in use, F5 no longer maps to code 5.
  EXPECT_FALSE(b.code_for(vk::F1 + 4, 0)) << "the built-in key of code 5 no longer answers";
  // Brightness keys stay whatever the file says.
  EXPECT_EQ(b.code_for(vk::Add, kCtrl), 64);
  EXPECT_EQ(b.code_for(vk::Subtract, kCtrl), 65);
  EXPECT_EQ(b.code_for(vk::Multiply, kCtrl), 66);
}

// Row 5 is 'F' with no modifier, so F reaches KeyUp. F5 then reaches nothing, and Ctrl+KPPlus
// still reaches GammaAdd.
TEST(CustomKeys, PressingARemappedKeyRunsItsCode) {
  KeyFileFixture fx;
  Form1& f = fx.f();
  fx.restart_with(remapped_rows(64));
  fx.record({"KeyUp", "GammaAdd"});
  fx.press('F');  // row 5
  fx.press(vk::F1 + 4);
  fx.press(vk::Add, kCtrl);
  EXPECT_EQ(fx.calls, (std::vector<std::string>{"KeyUp", "GammaAdd"}));
  // The unbound F5 press left last_action unchanged, so it still holds 64 from the last press.
  EXPECT_EQ(f.input.last_action, 64);
}

TEST(CustomKeys, BadRowsLeaveTheirCodesWithoutAKey) {
  struct Case {
    const char* name;
    AccessRow row;
    std::int16_t vk, mods;
  };
  // Cells may be decimal, 0x or &H hexadecimal, and may have blanks around them. Text that is not
  // a number, a value too large for the 16-bit field such as 70000, a null cell or a missing cell
  // gives 0, and the other cell of that row is still read.
  const Case cases[] = {
      {"ordinary", {"x", "65", "2"}, 65, 2},
      {"hexadecimal", {"x", "0x41", "&H1"}, 65, 1},
      {"blanks around", {"x", " 66 ", "4 "}, 66, 4},
      {"no number", {"x", "F5", "Ctrl"}, 0, 0},
      {"out of range", {"x", "70000", "1"}, 0, 1},
      {"null cells", {"x", std::nullopt, std::nullopt}, 0, 0},
      {"short row", {"x"}, 0, 0},
  };
  for (const auto& c : cases) {
    const CustomKeyTable t = custom_key_table({c.row});
    EXPECT_EQ(t.vk[0], c.vk) << c.name;
    EXPECT_EQ(t.modifiers[0], c.mods) << c.name;
    // Only one row is given, so code 1 has no row and gets key 0.
    EXPECT_EQ(t.vk[1], 0) << c.name << ": missing rows give key 0";
  }
}

// Ten rows bind only codes 0 to 9; the brightness codes from 64 up keep their keys.
TEST(CustomKeys, AShortFileLeavesTheLaterCodesUnusable) {
  KeyFileFixture fx;
  Form1& f = fx.f();
  fx.restart_with(remapped_rows(10));
  const KeyBindings& b = f.input.bindings();
  // Row 9 is 'A' + 9, which is 'J'.
  EXPECT_EQ(b.code_for('J', 0), 9);
  for (const auto& binding : b.bindings()) EXPECT_TRUE(binding.code < 10 || binding.code >= 64) << binding.code;
  // The main-row digit 0 has no binding, because its code came after the tenth row.
  EXPECT_FALSE(b.code_for('0', 0)) << "digit entry 0 had no row";
}

TEST(CustomKeys, AnUnreadableFileKeepsTheBuiltInKeysAndIsLogged) {
  KeyFileFixture fx;
  Form1& f = fx.f();
  // fail_with makes every read of the table fail with this message.
  fx.fake.access_tables.fail_with = "KeyCode.MDB: not an Access database";
  fx.restart_with({});
  EXPECT_FALSE(f.input.custom_keys());
  // When the file cannot be read, F5 still maps to the built-in code 5.
  EXPECT_EQ(f.input.bindings().code_for(vk::F1 + 4, 0), 5);
  EXPECT_NE(fx.log().find("CustomKey"), std::string::npos) << fx.log();
}

// The CSV starts with a UTF-8 byte-order mark and a header line, uses CRLF line ends and quoted
// labels, and has a 65th data row.
TEST(CustomKeys, CsvFileWithHeaderAndOddLines) {
  KeyFileFixture fx;
  Form1& f = fx.f();
  std::string csv =
      "\xEF\xBB\xBF"
      "label,key,modifiers\r\n";
  for (int i = 0; i < 64; ++i)
    csv +=
        "\"code " + std::to_string(i) + "\"," + std::to_string(0x70 + i % 12) + "," + std::to_string(i / 12) + "\r\n";
  // This extra row would bind 'A' if more than 64 rows were read.
  csv += "extra,65,0\r\n";
  fx.install.write("KeyCode.csv", csv);
  f.input.RegisterHotKeys();
  ASSERT_TRUE(f.input.custom_keys());
  EXPECT_EQ(f.input.bindings().code_for(0x70, 0), 0);
  EXPECT_EQ(f.input.bindings().code_for(0x70 + 3, 5), 63);
  EXPECT_FALSE(f.input.bindings().code_for(65, 0)) << "rows after the 64th are not read";

  // Reading with a limit of 64 returns 64 rows, and the label cell comes back without its quotes.
  const auto rows = read_key_code_csv(fx.install.path() / "KeyCode.csv", 64);
  EXPECT_EQ(rows.size(), 64u);
  EXPECT_EQ(rows[0][0], std::optional<std::string>("code 0"));
}

TEST(CustomKeys, TheAccessFileWinsOverTheCsvFile) {
  KeyFileFixture fx;
  fx.install.write("KeyCode.csv", "x,65,0\n");
  // The Access file is found under its lower-case name, and it is chosen over the CSV file.
  fx.install.write("keycode.mdb", "");
  const auto file = find_key_code_file(fx.install.path());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->kind, KeyCodeFile::Kind::Access);
}

TEST(CustomKeys, BuiltInBindingsHaveNoDuplicates) {
  const KeyBindings b = KeyBindings::builtin();
  // The built-in table has exactly one binding for each action code.
  EXPECT_EQ(b.bindings().size(), static_cast<std::size_t>(kActionCount));
  // A key taken twice by the file is registered for the first code only.
  CustomKeyTable t;
  // Two codes ask for Q; only the first, code 3, gets it.
  t.vk[3] = 'Q';
  t.vk[7] = 'Q';
  EXPECT_EQ(KeyBindings::custom(t).code_for('Q', 0), 3);
}

TEST(CustomKeys, BrightnessKeysStayWhateverTheFileSays) {
  CustomKeyTable t;
  t.vk[5] = vk::Add;
  t.modifiers[5] = kCtrl;
  // Code 6 asks for keypad + with no modifier, which does not clash with Ctrl + keypad +.
  t.vk[6] = vk::Add;  // keypad + alone stays free for the file
  const KeyBindings b = KeyBindings::custom(t);
  // Ctrl + keypad + stays with code 64 even though row 5 asks for it.
  EXPECT_EQ(b.code_for(vk::Add, kCtrl), 64);
  EXPECT_EQ(b.code_for(vk::Add, 0), 6);
}

}  // namespace
}  // namespace vocari::input
