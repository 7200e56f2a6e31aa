#pragma once
// The on-screen keypad Frame1: 24 keys (LblWordCar) for mouse or touch use, opened by a
// double click on the window or the video. The keys and their places belong to the form's
// controls; this is what the keys do. User-interface thread.
#include <cstddef>
#include <functional>
#include <optional>

#include "input/operations.h"

namespace vocari {
class Form1;
}

namespace vocari::input {

class NumberEntry;

class Keypad {
 public:
  static constexpr std::size_t kKeys = 24;
  static constexpr std::size_t kClose = 10;

  Keypad(Form1& form, Operations& operations, NumberEntry& entry);

  // Double click on Form1 or Picture1.
  void Form_DblClick();
  // A click on key i.
  void LblWordCar_Click(std::size_t index);
  // A click at (x, y) in logical pixels: the keypad key there, if the keypad is open.
  // True when a key took the click.
  bool click_at(int x, int y);
  // The popup menu is showing (a double click then does not open the keypad).
  std::function<bool()> popup_shown;

  // The operation of a key other than the digits and "關閉" (none for those).
  static std::optional<Op> operation_of(std::size_t index);

 private:
  void close();

  Form1& f_;
  Operations& ops_;
  NumberEntry& entry_;
};

}  // namespace vocari::input
