#pragma once
// The singer pickers: frmSinger (the surnames of a singer group) and FrmSinger2 (the singers
// of a surname). Both list their entries in stroke order, the order of the result lists.
// User-interface thread only.
#include "menu/picker_strip.h"
#include "util/collation.h"

namespace vocari::menu {

// frmSinger: the surnames of SingerSex's group; Enter chooses one into SingerName.
class SurnamePicker : public Picker {
 public:
  SurnamePicker(Form1& form, Menus& menus);
  bool Enter() override;

 protected:
  std::vector<std::string> Fill() override;
};

// FrmSinger2: the singers of SingerSex's group whose name starts with the surname in
// SingerName, each once, blank names left out; Enter runs the singer search.
class SingerPicker : public Picker {
 public:
  SingerPicker(Form1& form, Menus& menus);
  bool Enter() override;

 protected:
  std::vector<std::string> Fill() override;
};

// Sorts in stroke order (then bytewise) and drops repeats (exact equality).
void SortForPicker(const util::Collator& collator, std::vector<std::string>& entries);

}  // namespace vocari::menu
