/*
 * Translates between key-chord text and virtual-key numbers. parse_chord strips the leading
 * modifier names, each ended by '+', then hands the rest to parse_key. parse_key tries, in turn, a
 * single letter or digit, the kNamed table, KP0 to KP9 and F1 to F12. key_name checks the same
 * classes in reverse, so its output for any of them parses back to the same code; anything else
 * falls back to a hex "VK_" name.
 */
#include "input/virtual_keys.h"

#include <fmt/format.h>

#include <array>
#include <cctype>

namespace vocari::input {
namespace {

// One spelled key name and the virtual-key number it stands for.
struct Named {
  const char* name;
  int vk;
};

// parse_key matches these names without regard to case. key_name returns the name of the first
// entry whose number matches, so the spelling here is the one it writes.
constexpr std::array<Named, 20> kNamed{{
    {"Esc", vk::Escape},      {"Enter", vk::Return},     {"Backspace", vk::Back},
    {"Tab", vk::Tab},         {"Space", vk::Space},      {"Up", vk::Up},
    {"Down", vk::Down},       {"Left", vk::Left},        {"Right", vk::Right},
    {"PageUp", vk::Prior},    {"PageDown", vk::Next},    {"Home", vk::Home},
    {"End", vk::End},         {"Insert", vk::Insert},    {"Delete", vk::Delete},
    {"KPPlus", vk::Add},      {"KPMinus", vk::Subtract}, {"KPMultiply", vk::Multiply},
    {"KPDivide", vk::Divide}, {"KPPeriod", vk::Decimal},
}};

// Strings of different length never match. std::tolower gets unsigned char values, so bytes above
// 127 do not reach it as negative numbers.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<int> parse_key(std::string_view k) {
  // A lone character is accepted only as A–Z or 0–9 after upper-casing, and its character code is
  // returned as the key: "a" gives 'A', 0x41.
  if (k.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(k[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  for (const auto& n : kNamed)
    if (iequals(k, n.name)) return n.vk;
  // "KP" in any case followed by one digit: "kp7" gives Numpad0 + 7.
  if (k.size() == 3 && (k[0] == 'K' || k[0] == 'k') && (k[1] == 'P' || k[1] == 'p') && k[2] >= '0' && k[2] <= '9')
    return vk::Numpad0 + (k[2] - '0');
  // F1 to F12; longer digit strings are no key (and must not overflow the number).
  if (k.size() >= 2 && k.size() <= 3 && (k[0] == 'F' || k[0] == 'f')) {
    // Two or three characters leave at most two digits, so n stays below 100. "F13" and "F0" fall
    // through to nullopt, and "F1x" returns nullopt at the first non-digit.
    int n = 0;
    for (char c : k.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 12) return vk::F1 + n - 1;
  }
  return std::nullopt;
}

}  // namespace

// Each pass consumes one modifier and its '+': "Ctrl+Alt+F5" sets kCtrl, then kAlt, and leaves
// "F5". A repeated modifier sets the same bit again. An unknown word before a '+' rejects the
// whole chord, and "Ctrl+" leaves an empty key, which is rejected too.
std::optional<Chord> parse_chord(std::string_view text) {
  Chord chord;
  while (true) {
    const auto plus = text.find('+', 1);  // "KPPlus" has no '+'; a lone "+" is not a key name
    if (plus == std::string_view::npos) break;
    const std::string_view mod = text.substr(0, plus);
    if (iequals(mod, "Ctrl"))
      chord.modifiers |= kCtrl;
    else if (iequals(mod, "Alt"))
      chord.modifiers |= kAlt;
    else if (iequals(mod, "Shift"))
      chord.modifiers |= kShift;
    else
      return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  const auto key = parse_key(text);
  if (!key) return std::nullopt;
  chord.vk = *key;
  return chord;
}

// Codes outside every named range come out as two upper-case hex digits: 0x5B gives "VK_5B".
std::string key_name(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  if (code >= vk::Numpad0 && code <= vk::Numpad0 + 9) return fmt::format("KP{}", code - vk::Numpad0);
  if (code >= vk::F1 && code < vk::F1 + 12) return fmt::format("F{}", code - vk::F1 + 1);
  for (const auto& n : kNamed)
    if (n.vk == code) return n.name;
  return fmt::format("VK_{:02X}", code);
}

}  // namespace vocari::input
