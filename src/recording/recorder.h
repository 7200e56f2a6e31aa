#pragma once
// Voice recording of the singer over the song.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::recording {

class Recorder : StandIn {
 public:
  using StandIn::StandIn;
  // Ends a recording in progress.
  void StopRecording() { note("StopRecording"); }
};

}  // namespace vocari::recording
