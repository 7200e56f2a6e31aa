#pragma once
// The windows the menus hand over to: the four picker strips (surnames, singers, phonetic
// symbols, favourites categories) and the favourites bar. The menus call
// them directly; until their own windows are built they only keep whether they are shown,
// so the menu states that use them already work end to end. User-interface thread only.
#include <string>

namespace vocari::menu {

// A picker strip: a grid of choices with a highlight, driven by the menu keys.
class Picker {
 public:
  explicit Picker(std::string name) : name_(std::move(name)) {}
  virtual ~Picker() = default;
  const std::string& name() const { return name_; }
  bool Visible() const { return visible_; }

  // Loads the picker afresh (fill, start cell) and shows it.
  virtual void Show() { visible_ = true; }
  virtual void Unload() { visible_ = false; }
  // The arrow keys and Enter as the picker's grid takes them.
  virtual void MoveUp() {}
  virtual void MoveDown() {}
  virtual void MoveLeft() {}
  virtual void MoveRight() {}
  virtual void Enter() {}

 private:
  std::string name_;
  bool visible_ = false;
};

// frmSinger: the surnames of a singer group; Enter opens the singer picker.
class SurnamePicker : public Picker {
 public:
  SurnamePicker() : Picker("frmSinger") {}
};

// FrmSinger2: the singers of a surname; Enter runs the singer search.
class SingerPicker : public Picker {
 public:
  SingerPicker() : Picker("FrmSinger2") {}
};

// frmPhonSong: the phonetic symbols; Enter runs the phonetic search.
class PhoneticPicker : public Picker {
 public:
  PhoneticPicker() : Picker("frmPhonSong") {}
};

// FrmLoveSong: the favourites categories; Enter runs the favourites search.
class LovePicker : public Picker {
 public:
  LovePicker() : Picker("FrmLoveSong") {}
};

// The favourites bar over a playing song (its captions are the main window's).
class FavouritesBar {
 public:
  virtual ~FavouritesBar() = default;
  // Opens or closes the bar.
  virtual void MyLove() {}
  // Writes LoveSaveCategory into the playing song's catalogue row.
  virtual void SaveMyLove() {}
  // The value the highlighted item stands for: "99", "1".."4", or "0" (remove).
  std::string LoveSaveCategory = "99";
};

}  // namespace vocari::menu
