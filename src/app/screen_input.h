#pragma once
#include "runtime/event_loop.h"

namespace vocari {

class Form1;

// Delivers the window's keyboard and mouse events to the main window.
class ScreenInput : public InputSource {
 public:
  explicit ScreenInput(Form1& form) : form_(form) {}
  bool pump() override;

 private:
  Form1& form_;
};

}  // namespace vocari
