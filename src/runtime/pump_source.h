#pragma once
// An input source made of one function, for a backend's message queue that the loop drains at every
// pump (a media graph's bus, after one of its streaming threads woke the loop).
#include <functional>
#include <utility>

#include "runtime/event_loop.h"

namespace vocari {

class PumpSource final : public InputSource {
 public:
  explicit PumpSource(std::function<bool()> pump) : pump_(std::move(pump)) {}
  bool pump() override { return pump_(); }

 private:
  std::function<bool()> pump_;
};

}  // namespace vocari
