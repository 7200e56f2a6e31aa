#pragma once
// Keys are identified by Windows virtual-key numbers and modifier flags (Alt 1, Ctrl 2,
// Shift 4), so key-code tables written for the original keyboard layout work unchanged.
#include <optional>
#include <string>
#include <string_view>

namespace vocari::input {

enum Modifier : int { kAlt = 1, kCtrl = 2, kShift = 4 };

namespace vk {
inline constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20;
inline constexpr int Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
inline constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
inline constexpr int Insert = 0x2D, Delete = 0x2E;
inline constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
inline constexpr int F1 = 0x70;
}  // namespace vk

struct Chord {
  int vk = 0;
  int modifiers = 0;
};

// Parses "Ctrl+Alt+F5", "KP3", "A", "PageDown", ... (case-insensitive). nullopt when unknown.
std::optional<Chord> parse_chord(std::string_view text);
// The name parse_chord accepts for a virtual key ("F5", "KP3", "A"), "VK_xx" when unnamed.
std::string key_name(int vk);

}  // namespace vocari::input
