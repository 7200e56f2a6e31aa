#pragma once
// A mixer that keeps what was written. `present` false behaves like a machine without one.
#include <vector>

#include "platform/mixer.h"

namespace vocari::fakes {

class FakeMixer final : public Mixer {
 public:
  bool OpenMixerVolume() override {
    ++opens;
    open = present;
    return open;
  }
  bool SetMixerVolume(long value) override {
    if (!open) return false;
    volume = value;
    writes.push_back(value);
    return true;
  }

  bool present = true;
  bool open = false;
  int opens = 0;
  long volume = -1;  // last value written; -1 before any
  std::vector<long> writes;
};

}  // namespace vocari::fakes
