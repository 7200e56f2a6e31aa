#pragma once
// frmExitMSG: three large captions over the video, 取消 / 桌面 / 關機. The menus show and hide
// it and move its highlight (ExitChoice); a choice closes it and runs: nothing, bye, or the
// shutdown. User-interface thread only.
#include <array>

#include "osd/caption.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::menu {

class ExitDialog {
 public:
  explicit ExitDialog(Form1& form);
  bool Visible() const { return visible_; }
  // Loads the dialog: centred, the first choice highlighted.
  void Show();
  void Hide();
  // Colours the captions for the highlighted choice (0..2): yellow, the others black.
  void ShowChoice(int choice);
  // Runs a choice (the dialog is closed already): 0 cancel, 1 desktop, 2 shut down.
  void Choose(int choice);
  // The choice whose caption is at (x, y) in logical pixels while shown, else -1.
  int choice_at(int x, int y) const;
  // Adds the captions to the frame while shown.
  void compose(DrawList& frame) const;

  std::array<osd::Caption, 3> Caption1;
  int last_choice = -1;

 private:
  void place();

  Form1& f_;
  bool visible_ = false;
};

}  // namespace vocari::menu
