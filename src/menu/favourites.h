#pragma once
// Favourites: the category picker FrmLoveSong (99, 01 to 04) that lists a category, and the
// bar over a playing song that puts the song into a category or takes it out (the LoveSong
// field of its catalogue row). User-interface thread only.
#include <string>

#include "menu/picker_strip.h"

namespace vocari::menu {

// FrmLoveSong: Enter sets LoveListCategory ("01" stores as "1") and lists it.
class LovePicker : public Picker {
 public:
  LovePicker(Form1& form, Menus& menus);
  bool Enter() override;

 protected:
  std::vector<std::string> Fill() override;
};

// The favourites bar (its captions are the main window's: CaptionLoveMenu, CaptionLOVE99,
// CaptionLOVE99back); the menus' LoveBar state shows it.
class FavouritesBar {
 public:
  FavouritesBar(Form1& form, Menus& menus) : f_(form), menus_(menus) {}
  // Opens or closes the bar over the playing song; nothing with an empty queue or a WAV song.
  void MyLove();
  // Writes LoveSaveCategory into the playing song's LoveSong field, as one transaction.
  void SaveMyLove();
  // The value the highlighted item stands for: "99", "1".."4", or "0" (remove).
  std::string LoveSaveCategory = "99";

 private:
  void CloseMenus();
  Form1& f_;
  Menus& menus_;
};

}  // namespace vocari::menu
