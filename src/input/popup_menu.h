#pragma once
// mnuPopup: the right-click menu that lists every function with the key that also reaches it,
// drawn by the program over the frame. Mouse: hover highlights, a click runs, a click outside
// closes. Keys while it is open: Up/Down, Right/Left into and out of a submenu, Enter, Esc
// (a remote user may have right-clicked by accident). Each item runs its typed operation.
// User-interface thread only.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "input/operations.h"
#include "osd/caption.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::input {

struct PopupEntry {
  enum class Kind : std::uint8_t { Item, Separator, Submenu };
  std::string_view name;     // mnuVocari, mnuspace0, mnuNormalControl, ...
  std::string_view caption;  // as the user sees it
  Kind kind = Kind::Item;
  std::optional<Op> op;  // what an item runs
  int parent = -1;       // index of its submenu entry; -1 at the top level
};
// The whole menu in order, top level and submenus.
std::span<const PopupEntry> popup_entries();

class PopupMenu {
 public:
  PopupMenu(Form1& form, Operations& operations);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  bool Visible() const { return visible_; }
  // Opens at a point of the logical screen (kept inside it).
  void Popup(int x, int y);
  // Hides the menu (before others redraw the screen, and when it closes).
  void Hide();

  // Right button released over the main window, or over the video area Picture1.
  void Form_MouseUp(int x, int y);
  void Picture1_MouseUp();

  // Mouse input while open; true when the menu took it.
  bool on_mouse(const InputEvent& e);
  // A key while open; true when the menu took it.
  bool on_key(int vk);
  // Runs an entry's operation as a click on it does.
  void Run(std::size_t entry);

  // Adds the menu's captions to the frame while shown.
  void compose(DrawList& frame) const;

  // What is open and highlighted: entry indices (-1: none).
  int highlighted() const { return hover_; }
  int open_submenu() const { return sub_; }
  int sub_highlighted() const { return sub_hover_; }
  Rect area() const { return top_area_; }
  Rect submenu_area() const { return sub_area_; }
  // The rectangle of an entry as last laid out (empty when not shown).
  Rect entry_rect(std::size_t entry) const;

 private:
  int entry_at(int x, int y) const;
  std::vector<int> children(int parent) const;
  void layout();
  void move(int step);
  void activate(int entry);
  void closed();

  Form1& f_;
  Operations& ops_;
  bool visible_ = false;
  int x_ = 0, y_ = 0;
  int hover_ = -1, sub_ = -1, sub_hover_ = -1;
  bool in_sub_ = false;  // the keys move in the open submenu
  Rect top_area_, sub_area_;
  std::vector<Rect> rects_;  // per entry, logical pixels; empty rect: not shown
  std::vector<osd::Caption> captions_;
  osd::Caption back_, sub_back_, bar_, sub_bar_;
};

}  // namespace vocari::input
