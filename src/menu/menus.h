#pragma once
// The song menus, the panels and the picker windows.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::menu {

class Menus {
 public:
  explicit Menus(UnwiredCalls& unwired) : unwired_(unwired) {}
  // Clears and hides the song-name captions and the menu headers.
  void CloseOtherMenu() { unwired_.note("CloseOtherMenu"); }
  // Closes the top menu or whichever picker window is open.
  void CloseTitleFRM() { unwired_.note("CloseTitleFRM"); }

 private:
  UnwiredCalls& unwired_;
};

}  // namespace vocari::menu
