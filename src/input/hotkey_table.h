#pragma once
// The action codes 0..66: the built-in key of each and the operation it runs, and the
// key bindings registered at start-up (built-in, or custom from the key-code file).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/operations.h"

namespace vocari::input {

inline constexpr int kActionCount = 67;
// Codes 0..63 may be remapped by the key-code file; 64..66 always keep their built-in key.
inline constexpr int kCustomKeyCount = 64;

struct HotKeyRow {
  int modifiers;  // Alt 1, Ctrl 2, Shift 4
  int vk;
  std::optional<Op> operation;  // none for the digit keys
};

extern const std::array<HotKeyRow, kActionCount> HotKeyTable;

// The name of an action code's operation ("digit" for the digit keys); empty above 66.
std::string_view action_name(int code);

// The digit of a digit key's action code (23..32 main row, 54..63 keypad); nullopt otherwise.
std::optional<int> digit_of_code(int code);

// The key table of the key-code file: entry i is the key of action code i.
struct CustomKeyTable {
  std::array<std::int16_t, kCustomKeyCount> vk{};
  std::array<std::int16_t, kCustomKeyCount> modifiers{};
};

// The hotkeys as registered, in registration order. As with system hotkeys, a key already
// taken by an earlier code is not registered again, and key 0 is no key at all.
class KeyBindings {
 public:
  struct Binding {
    int code, vk, modifiers;
  };
  // The built-in table, code 0 first.
  static KeyBindings builtin();
  // Codes 64..66 from the built-in table, then 0..63 from the custom table.
  static KeyBindings custom(const CustomKeyTable& table);

  // The action code of a key with exactly these modifiers; nullopt when no code holds it.
  std::optional<int> code_for(int vk, int modifiers) const;
  const std::vector<Binding>& bindings() const { return bindings_; }

 private:
  void add(int code, int vk, int modifiers);
  std::vector<Binding> bindings_;
};

}  // namespace vocari::input
