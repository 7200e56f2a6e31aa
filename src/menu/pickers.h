#pragma once
// The windows the menus hand over to: the four picker strips (surnames, singers, phonetic
// symbols, favourites categories), the favourites bar and the exit dialog. The menus call
// them directly. User-interface thread only.
#include <string>

#include "menu/favourites.h"
#include "menu/phonetic_picker.h"
#include "menu/singer_pickers.h"

namespace vocari::menu {

// frmExitMSG: 取消 / 桌面 / 關機.
class ExitDialog {
 public:
  virtual ~ExitDialog() = default;
  bool Visible() const { return visible_; }
  virtual void Show() { visible_ = true; }
  virtual void Hide() { visible_ = false; }
  // Colours the buttons for the highlighted choice (0..2).
  virtual void ShowChoice(int /*choice*/) {}
  // Runs a choice: 0 cancel, 1 desktop, 2 shut down.
  virtual void Choose(int choice) { last_choice = choice; }
  int last_choice = -1;

 private:
  bool visible_ = false;
};

}  // namespace vocari::menu
