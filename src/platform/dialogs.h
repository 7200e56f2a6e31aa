#pragma once
// Modal message boxes. The jukebox draws its boxes itself (over the video, keys go to
// the box); the box returns when answered. The host decides how a box closes itself.
#include <string_view>

namespace vocari {

enum class BoxIcon { None, Error, Exclamation, Information };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal box with an OK button and returns when it was answered (by a key,
  // a click or the auto-close timer). Runs on the user-interface thread and lets
  // timers and input run while the box is open.
  virtual void MsgBox(std::string_view text, BoxIcon icon, std::string_view title) = 0;
};

}  // namespace vocari
