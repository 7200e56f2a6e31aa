#pragma once
// Records power-off requests and answers as told; never switches anything off.
#include <string>
#include <vector>

#include "platform/power.h"

namespace vocari::fakes {

class FakePower final : public Power {
 public:
  Result PowerOff(bool force) override {
    requests.push_back(force ? "poweroff(force)" : "poweroff");
    return refuse.empty() ? Result::Done() : Result::Refused(refuse);
  }
  std::string refuse;  // non-empty: the system refuses with this reason
  std::vector<std::string> requests;
};

}  // namespace vocari::fakes
