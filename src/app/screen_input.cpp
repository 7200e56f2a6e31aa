/*
 * Drains all pending window events into Form1's input handler; true when any arrived.
 */
#include "app/screen_input.h"

#include "app/form1.h"

namespace vocari {

bool ScreenInput::pump() {
  bool any = false;
  InputEvent e;
  while (form_.platform.screen.poll(e)) {
    any = true;
    form_.on_input(e);
  }
  return any;
}

}  // namespace vocari
