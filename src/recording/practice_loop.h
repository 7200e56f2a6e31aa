#pragma once
// The practice loop: one passage of the song again and again.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::recording {

class PracticeLoop : StandIn {
 public:
  using StandIn::StandIn;
  // Ends the practice loop.
  void PracticeOff() { note("PracticeOff"); }
};

}  // namespace vocari::recording
