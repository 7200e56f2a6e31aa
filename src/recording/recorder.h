#pragma once
// Voice recording of the singer over the song.
// Stand-in until the feature is built: its steps do nothing but leave a record.
#include "util/unwired_calls.h"

namespace vocari::recording {

class Recorder {
 public:
  explicit Recorder(UnwiredCalls& unwired) : unwired_(unwired) {}
  // Ends a recording in progress.
  void StopRecording() { unwired_.note("StopRecording"); }

 private:
  UnwiredCalls& unwired_;
};

}  // namespace vocari::recording
