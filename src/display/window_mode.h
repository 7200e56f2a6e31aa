#pragma once
// The main window's full-screen state.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::display {

class WindowMode : StandIn {
 public:
  using StandIn::StandIn;
  // Makes the main window full-screen again.
  void FullScreen() { note("FullScreen"); }
};

}  // namespace vocari::display
