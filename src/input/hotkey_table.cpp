#include "input/hotkey_table.h"

#include "input/virtual_keys.h"

namespace vocari::input {

namespace {
constexpr int A = kAlt, C = kCtrl;
constexpr int F(int n) { return vk::F1 + n - 1; }
// Flags the platform accepts with a hotkey that do not name a modifier (no-repeat).
constexpr int kNoRepeat = 0x4000;
}  // namespace

// clang-format off
const std::array<HotKeyRow, kActionCount> HotKeyTable = {{
    {C, 'A', "SongMENU"},          // 0
    {0, F(1), "ShowChangeSong"},
    {0, F(2), "RepeatSong"},
    {0, F(3), "Slow"},
    {0, F(4), "HIFI3DOn"},
    {0, F(5), "KeyUp"},            // 5
    {0, F(6), "KeyDown"},
    {0, F(7), "KeyNormal"},
    {0, F(8), "TrueBass"},
    {0, F(9), "SlowSpeed"},
    {0, F(11), "FastSpeed"},       // 10
    {0, F(10), "PausePlay"},
    {0, vk::Escape, "ESCControl"},
    {0, vk::Add, "VolumeUp"},
    {0, vk::Subtract, "VolumeDown"},
    {0, vk::Multiply, "VolumeMute"},  // 15
    {0, vk::Up, "MenuUp"},
    {0, vk::Down, "MenuDown"},
    {0, vk::Right, "CursorRight"},
    {0, vk::Left, "CursorLeft"},
    {C, 'K', "RecordSound"},       // 20
    {A, F(11), "ToggleVolume"},
    {A, F(4), "frmExitMSG.Show"},
    {0, '0', "digit"}, {0, '1', "digit"}, {0, '2', "digit"}, {0, '3', "digit"}, {0, '4', "digit"},  // 23..27
    {0, '5', "digit"}, {0, '6', "digit"}, {0, '7', "digit"}, {0, '8', "digit"}, {0, '9', "digit"},  // 28..32
    {0, 'S', "SoundKey"},
    {0, 'D', "SkipSong"},           // 34
    {0, 'I', "InsertPick"},
    {0, vk::Back, "DelBack"},
    {0, 'O', "Song5File"},
    {0, 'X', "ChangeF1"},
    {C, 'U', "MICSong"},
    {0, vk::Prior, "PageUp"},      // 40
    {0, vk::Next, "PageDown"},
    {0, vk::Return, "MenuEnter"},
    {C, 'S', "SoundOK"},
    {0, 'A', "RndOnOff"},
    {0, 'B', "MyLove"},            // 45
    {0, vk::End, "TuneBoyGirl"},
    {0, vk::Home, "ChangeEcho"},
    {A, 'M', "Mp3Song"},
    {C, 'M', "BoyKey"},
    {C, 'W', "GirlKey"},           // 50
    {C, 'B', "GirlKey"},
    {C, 'Z', "ChangeSongMDB"},
    {A, 'S', "NextScreenRatio"},
    {0, vk::Numpad0 + 0, "digit"}, {0, vk::Numpad0 + 1, "digit"}, {0, vk::Numpad0 + 2, "digit"},  // 54..56
    {0, vk::Numpad0 + 3, "digit"}, {0, vk::Numpad0 + 4, "digit"}, {0, vk::Numpad0 + 5, "digit"},  // 57..59
    {0, vk::Numpad0 + 6, "digit"}, {0, vk::Numpad0 + 7, "digit"}, {0, vk::Numpad0 + 8, "digit"},  // 60..62
    {0, vk::Numpad0 + 9, "digit"},
    {C, vk::Add, "GammaAdd"},      // 64
    {C, vk::Subtract, "GammaSub"},
    {C, vk::Multiply, "Restore_Gamma"},
}};
// clang-format on

std::optional<int> digit_of_code(int code) {
  if (code >= 23 && code <= 32) return code - 23;
  if (code >= 54 && code <= 63) return code - 54;
  return std::nullopt;
}

void KeyBindings::add(int code, int key, int modifiers) {
  modifiers &= ~kNoRepeat;
  if (key == 0 || code_for(key, modifiers)) return;
  bindings_.push_back({code, key, modifiers});
}

KeyBindings KeyBindings::builtin() {
  KeyBindings b;
  for (int code = 0; code < kActionCount; ++code) {
    const HotKeyRow& r = HotKeyTable[static_cast<std::size_t>(code)];
    b.add(code, r.vk, r.modifiers);
  }
  return b;
}

KeyBindings KeyBindings::custom(const CustomKeyTable& table) {
  KeyBindings b;
  // The brightness keys are taken first, so that a file naming one of them for another
  // code cannot take brightness control away.
  for (int code = kCustomKeyCount; code < kActionCount; ++code) {
    const HotKeyRow& r = HotKeyTable[static_cast<std::size_t>(code)];
    b.add(code, r.vk, r.modifiers);
  }
  for (std::size_t code = 0; code < kCustomKeyCount; ++code)
    b.add(static_cast<int>(code), table.vk[code], table.modifiers[code]);
  return b;
}

std::optional<int> KeyBindings::code_for(int key, int modifiers) const {
  for (const Binding& b : bindings_)
    if (b.vk == key && b.modifiers == modifiers) return b.code;
  return std::nullopt;
}

}  // namespace vocari::input
