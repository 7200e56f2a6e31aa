#pragma once
// The main window's full-screen state: a window the desktop took (minimised, made a window)
// comes back full screen, and the pointer hides while the user types a number.
#include "platform/screen.h"

namespace vocari::display {

class WindowMode {
 public:
  explicit WindowMode(Screen& screen) : screen_(screen) {}
  // Makes the main window full-screen again and hides the pointer.
  void FullScreen() {
    if (screen_.make_full_screen()) ++restored;
    screen_.show_cursor(false);
  }
  // How often the window had to be brought back.
  int restored = 0;

 private:
  Screen& screen_;
};

}  // namespace vocari::display
