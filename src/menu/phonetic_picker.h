#pragma once
// frmPhonSong: the symbols a title can start with (Bopomofo, letters, full-width digits and
// 無) in fixed grid places; Enter lists the songs of the symbol. User-interface thread only.
#include "menu/picker_strip.h"

namespace vocari::menu {

class PhoneticPicker : public Picker {
 public:
  PhoneticPicker(Form1& form, Menus& menus);
  // An empty cell does nothing; a symbol goes to PhonInitial and its songs are listed.
  bool Enter() override;
  // The grid as it is laid out (rows 0 to 7 of 11 cells).
  static std::vector<std::string> Symbols();

 protected:
  std::vector<std::string> Fill() override { return Symbols(); }
};

}  // namespace vocari::menu
