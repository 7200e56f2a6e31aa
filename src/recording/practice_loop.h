#pragma once
// The practice loop: one passage of the song again and again.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::recording {

class PracticeLoop {
 public:
  explicit PracticeLoop(UnwiredCalls& unwired) : unwired_(unwired) {}
  // Ends the practice loop.
  void PracticeOff() { unwired_.note("PracticeOff"); }

 private:
  UnwiredCalls& unwired_;
};

}  // namespace vocari::recording
