#pragma once
// The song menus, the panels and the picker windows.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::menu {

class Menus : StandIn {
 public:
  using StandIn::StandIn;
  // Clears and hides the song-name captions and the menu headers.
  void CloseOtherMenu() { note("CloseOtherMenu"); }
  // Closes the top menu or whichever picker window is open.
  void CloseTitleFRM() { note("CloseTitleFRM"); }
};

}  // namespace vocari::menu
