#pragma once
// The microphone: a voice heard on it switches the vocal track on.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::recording {

class Microphone : StandIn {
 public:
  using StandIn::StandIn;
  // Stops watching the microphone.
  void StopInput() { note("StopInput"); }
};

}  // namespace vocari::recording
