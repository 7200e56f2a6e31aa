/*
 * Tests parse_chord, which turns text such as "Ctrl+Alt+Shift+Left" into a virtual key code and a
 * set of modifier flags, and key_name, which goes the other way. A parameterised suite checks one
 * chord per case for both its key and its modifiers. A second test feeds malformed and
 * out-of-range text and expects no value back, and a third shows that every name key_name produces
 * parses back to the same code.
 */
#include "input/virtual_keys.h"

#include <gtest/gtest.h>

namespace vocari::input {
namespace {

// One chord text with the key code and the OR of the modifier flags it must give.
struct ChordCase {
  const char* text;
  int vk;
  int modifiers;
};

class ParseChord : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ParseChord, GivesTheVirtualKeyAndModifiers) {
  const auto c = parse_chord(GetParam().text);
  ASSERT_TRUE(c.has_value()) << GetParam().text;
  EXPECT_EQ(c->vk, GetParam().vk);
  EXPECT_EQ(c->modifiers, GetParam().modifiers);
}

// Letters ignore case ("z" gives 'Z'). Keypad digits run 0x60 to 0x69, F1 to F12 run 0x70 to 0x7B,
// and modifiers combine by bitwise OR.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParseChord,
    ::testing::Values(ChordCase{"A", 'A', 0}, ChordCase{"z", 'Z', 0}, ChordCase{"0", '0', 0}, ChordCase{"KP0", 0x60, 0},
                      ChordCase{"kp9", 0x69, 0}, ChordCase{"KPPlus", 0x6B, 0}, ChordCase{"KPMinus", 0x6D, 0},
                      ChordCase{"KPMultiply", 0x6A, 0}, ChordCase{"F1", 0x70, 0}, ChordCase{"F12", 0x7B, 0},
                      ChordCase{"Esc", 0x1B, 0}, ChordCase{"Enter", 0x0D, 0}, ChordCase{"Backspace", 0x08, 0},
                      ChordCase{"PageUp", 0x21, 0}, ChordCase{"PageDown", 0x22, 0}, ChordCase{"Home", 0x24, 0},
                      ChordCase{"End", 0x23, 0}, ChordCase{"Up", 0x26, 0}, ChordCase{"Ctrl+M", 'M', kCtrl},
                      ChordCase{"Alt+S", 'S', kAlt}, ChordCase{"Shift+F5", 0x74, kShift},
                      ChordCase{"Ctrl+Alt+Shift+Left", 0x25, kCtrl | kAlt | kShift}));

// Also rejects an empty text, function keys outside 1 to 12, a keypad number above 9, unknown,
// repeated or dangling modifiers, and a multi-letter key.
TEST(ParseChord, RejectsUnknownKeysAndModifiers) {
  // F4294967297 is F1 in a 32-bit number that wraps: long digit strings must not overflow.
  for (const char* bad : {"", "F13", "F0", "KP10", "Hyper+A", "Ctrl+", "AB", "+", "Ctrl+Ctrl", "F99999999999",
                          "F4294967297", "Ctrl+F4294967301"})
    EXPECT_FALSE(parse_chord(bad).has_value()) << bad;
}

// Only the key code is compared; names carry no modifiers.
TEST(KeyName, RoundTripsThroughParseChord) {
  for (int vk : std::initializer_list<int>{'A', '7', 0x60, 0x69, 0x70, 0x7B, 0x1B, 0x0D, 0x21, 0x6B}) {
    const auto c = parse_chord(key_name(vk));
    ASSERT_TRUE(c.has_value()) << key_name(vk);
    EXPECT_EQ(c->vk, vk);
  }
}

}  // namespace
}  // namespace vocari::input
