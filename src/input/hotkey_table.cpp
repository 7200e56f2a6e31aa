/*
 * Defines the built-in key of each action code in a table whose row index is the code, and builds
 * the list of registered bindings from it or from a custom key table. Bindings are added in order,
 * and the first code to claim a key and modifier pair keeps it. The dispatcher finds a code with
 * code_for, then reads that row's operation, or the row's digit when it has none.
 */
#include "input/hotkey_table.h"

#include "input/virtual_keys.h"

namespace vocari::input {

namespace {
constexpr int A = kAlt, C = kCtrl;
// For example, F(11) is vk::F1 + 10. Rows 10 and 11 put F11 before F10, because the row position,
// not the key, sets the code.
constexpr int F(int n) { return vk::F1 + n - 1; }
// Flags the platform accepts with a hotkey that do not name a modifier (no-repeat).
constexpr int kNoRepeat = 0x4000;
// An empty operation marks a digit row: action_name reports it as "digit", and digit_of_code gives
// its digit.
constexpr std::optional<Op> kDigit;  // digit entry: the dispatcher passes the digit on
}  // namespace

// clang-format off
const std::array<HotKeyRow, kActionCount> HotKeyTable = {{
    {C, 'A', Op::SongMENU},          // 0
    {0, F(1), Op::ShowChangeSong},
    {0, F(2), Op::RepeatSong},
    {0, F(3), Op::Slow},
    {0, F(4), Op::HIFI3DOn},
    {0, F(5), Op::KeyUp},            // 5
    {0, F(6), Op::KeyDown},
    {0, F(7), Op::KeyNormal},
    {0, F(8), Op::TrueBass},
    {0, F(9), Op::SlowSpeed},
    {0, F(11), Op::FastSpeed},       // 10
    {0, F(10), Op::PausePlay},
    {0, vk::Escape, Op::ESCControl},
    {0, vk::Add, Op::VolumeUp},
    {0, vk::Subtract, Op::VolumeDown},
    {0, vk::Multiply, Op::VolumeMute},  // 15
    {0, vk::Up, Op::MenuUp},
    {0, vk::Down, Op::MenuDown},
    {0, vk::Right, Op::CursorRight},
    {0, vk::Left, Op::CursorLeft},
    {C, 'K', Op::RecordSound},       // 20
    {A, F(11), Op::ToggleVolume},
    {A, F(4), Op::ShowExitDialog},
    {0, '0', kDigit}, {0, '1', kDigit}, {0, '2', kDigit}, {0, '3', kDigit}, {0, '4', kDigit},  // 23..27
    {0, '5', kDigit}, {0, '6', kDigit}, {0, '7', kDigit}, {0, '8', kDigit}, {0, '9', kDigit},  // 28..32
    {0, 'S', Op::SoundKey},
    {0, 'D', Op::SkipSong},           // 34
    {0, 'I', Op::InsertPick},
    {0, vk::Back, Op::DelBack},
    {0, 'O', Op::Song5File},
    {0, 'X', Op::ChangeF1},
    {C, 'U', Op::MICSong},
    {0, vk::Prior, Op::PageUp},      // 40
    {0, vk::Next, Op::PageDown},
    {0, vk::Return, Op::MenuEnter},
    {C, 'S', Op::SoundOK},
    {0, 'A', Op::RndOnOff},
    {0, 'B', Op::MyLove},            // 45
    {0, vk::End, Op::TuneBoyGirl},
    {0, vk::Home, Op::ChangeEcho},
    {A, 'M', Op::Mp3Song},
    {C, 'M', Op::BoyKey},
    {C, 'W', Op::GirlKey},           // 50
    {C, 'B', Op::GirlKey},
    {C, 'Z', Op::ChangeSongMDB},
    {A, 'S', Op::NextScreenRatio},
    {0, vk::Numpad0 + 0, kDigit}, {0, vk::Numpad0 + 1, kDigit}, {0, vk::Numpad0 + 2, kDigit},  // 54..56
    {0, vk::Numpad0 + 3, kDigit}, {0, vk::Numpad0 + 4, kDigit}, {0, vk::Numpad0 + 5, kDigit},  // 57..59
    {0, vk::Numpad0 + 6, kDigit}, {0, vk::Numpad0 + 7, kDigit}, {0, vk::Numpad0 + 8, kDigit},  // 60..62
    {0, vk::Numpad0 + 9, kDigit},
    {C, vk::Add, Op::GammaAdd},      // 64
    {C, vk::Subtract, Op::GammaSub},
    {C, vk::Multiply, Op::Restore_Gamma},
}};
// clang-format on

std::string_view action_name(int code) {
  if (code < 0 || code >= kActionCount) return {};
  const auto& op = HotKeyTable[static_cast<std::size_t>(code)].operation;
  return op ? name_of(*op) : "digit";
}

std::optional<int> digit_of_code(int code) {
  // The ranges follow the table's digit rows. Code 25 is the main-row '2', so 25 − 23 = 2; code 60
  // is keypad 6, so 60 − 54 = 6.
  if (code >= 23 && code <= 32) return code - 23;
  if (code >= 54 && code <= 63) return code - 54;
  return std::nullopt;
}

void KeyBindings::add(int code, int key, int modifiers) {
  // The no-repeat flag is dropped so the stored modifiers hold only Alt, Ctrl and Shift, which
  // code_for compares exactly.
  modifiers &= ~kNoRepeat;
  // A key of 0 leaves the code unbound. A pair already held by an earlier code is skipped, so when
  // a custom file gives two codes the same key, only the lower code gets it.
  if (key == 0 || code_for(key, modifiers)) return;
  bindings_.push_back({code, key, modifiers});
}

KeyBindings KeyBindings::builtin() {
  KeyBindings b;
  for (int code = 0; code < kActionCount; ++code) {
    const HotKeyRow& r = HotKeyTable[static_cast<std::size_t>(code)];
    // Rows are added in code order, so row order decides which code keeps a shared key.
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
  // This is a linear search with an exact modifier match: Ctrl with keypad + finds code 64, while
  // plain keypad + finds code 13.
  for (const Binding& b : bindings_)
    if (b.vk == key && b.modifiers == modifiers) return b.code;
  return std::nullopt;
}

}  // namespace vocari::input
