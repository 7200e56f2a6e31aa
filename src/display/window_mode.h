#pragma once
// The main window's full-screen state.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::display {

class WindowMode {
 public:
  explicit WindowMode(UnwiredCalls& unwired) : unwired_(unwired) {}
  // Makes the main window full-screen again.
  void FullScreen() { unwired_.note("FullScreen"); }

 private:
  UnwiredCalls& unwired_;
};

}  // namespace vocari::display
