#pragma once
// The picker window the four pickers share: a strip over the video that shows one row of a
// grid at a time. The cells' background is pure blue and keyed out by the renderer, so only
// the red cell texts float over the picture; the highlight box `Zoom` (white on dark blue)
// covers the current cell. The arrow keys move the current cell as a grid does and the strip
// scrolls to its row. User-interface thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "osd/caption.h"
#include "osd/controls.h"

namespace vocari {
class Form1;
}

namespace vocari::menu {

class Menus;

inline constexpr std::uint32_t kColorKeyBlue = 0xFF0000;  // 0x00BBGGRR: see-through
inline constexpr std::uint32_t kCellTextRed = 0x0000FF;
inline constexpr std::uint32_t kZoomBack = 0xC00000;  // dark blue
inline constexpr std::uint32_t kZoomText = 0xFFFFFF;
inline constexpr const char* kPickerFont = "標楷體";

// One size of the strip (twips; font in points), chosen by the screen width.
struct StripSize {
  int top = 0;
  int grid_width = 0, grid_height = 0;
  double font = 0;
  int form_width = 0;
  bool bold = false;  // the cell texts (Zoom is always bold)
};

// The grid's shape and the sizes for the screen widths 640, 800, 1024 and any other.
struct StripLayout {
  std::size_t columns = 1;
  std::size_t design_rows = 1;  // the grid grows past this when the entries need more rows
  int column_divisor = 1;       // column width = grid width / divisor
  std::size_t start_row = 0, start_col = 0;
  std::array<StripSize, 4> sizes;
};

const StripSize& SizeForWidth(const StripLayout& layout, int screen_width_px);

class Picker : public osd::OverlayWindow {
 public:
  Picker(std::string name, Form1& form, Menus& menus, const StripLayout& layout);
  Picker(const Picker&) = delete;
  Picker& operator=(const Picker&) = delete;
  ~Picker() override;

  const std::string& name() const { return name_; }
  bool Visible() const { return visible_; }

  // Loads the picker afresh (fill, size, start cell) and shows it.
  void Show();
  // Hides it; nothing of it survives (the next Show reads the catalogue again).
  void Unload();

  // The arrow keys as the grid takes them: Left and Right along the row and on to the
  // neighbouring row at its ends, Up and Down by rows; never past the last filled cell.
  void MoveUp();
  void MoveDown();
  void MoveLeft();
  void MoveRight();
  // Enter in the grid. False when the picker is not shown (nothing happened).
  virtual bool Enter() = 0;

  // The grid: rows (the design rows, or more when the entries need them), columns, the
  // current cell and its text. Cells past the filled ones are empty.
  std::size_t rows() const;
  std::size_t columns() const { return layout_.columns; }
  std::size_t row() const { return current_ / layout_.columns; }
  std::size_t col() const { return current_ % layout_.columns; }
  const std::string& cell(std::size_t r, std::size_t c) const;
  const std::string& current_text() const { return cell(row(), col()); }
  // Cells the cursor may reach: cell r * columns + c for r * columns + c < filled().
  std::size_t filled() const { return cells_.size(); }
  const osd::Caption& Zoom() const { return zoom_; }

  // The strip on the screen (form twips) and whether a point (logical pixels) is on it.
  bool contains(int x_px, int y_px) const;
  void for_each_visible(const std::function<void(const osd::Caption&)>& fn) const override;

 protected:
  // The cells in grid order (cell r * columns + c); empty texts for empty cells.
  virtual std::vector<std::string> Fill() = 0;
  Form1& f_;
  Menus& menus_;

 private:
  void Setup();
  void MoveTo(std::size_t index);
  // Lays the shown row's texts into the strip and Zoom over the current cell.
  void ZoomFollow();

  std::string name_;
  StripLayout layout_;
  bool visible_ = false;
  std::vector<std::string> cells_;
  std::size_t current_ = 0;
  int form_left_ = 0, form_top_ = 0, form_width_ = 0, height_ = 0, column_width_ = 0;
  osd::Caption form_;                // the strip's own background
  std::vector<osd::Caption> shown_;  // the cells of the shown row
  osd::Caption zoom_;
};

}  // namespace vocari::menu
