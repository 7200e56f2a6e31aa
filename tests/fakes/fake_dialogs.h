#pragma once
// Records every message box instead of showing it; boxes "answer" at once.
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace vocari::fakes {

class FakeDialogs final : public Dialogs {
 public:
  struct Box {
    std::string text;
    BoxIcon icon;
    std::string title;
  };

  void MsgBox(std::string_view text, BoxIcon icon, std::string_view title) override {
    boxes.push_back({std::string(text), icon, std::string(title)});
  }

  std::vector<Box> boxes;
};

}  // namespace vocari::fakes
