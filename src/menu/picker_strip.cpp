/*
 * Builds and drives the strip window that each picker shares. The constructor creates the
 * background caption, one caption per column and the highlight box, and registers the picker in
 * Form1's overlays; the destructor removes it again. Show takes the cells from the subclass's
 * Fill, sizes the strip through Setup and sets the start cell. Each move changes one flat index,
 * current_, and ZoomFollow then redraws the row that holds it. Unload drops the cells, so every
 * Show fills them afresh.
 */
#include "menu/picker_strip.h"

#include <algorithm>
#include <cmath>

#include "app/form1.h"

namespace vocari::menu {

namespace {

// Out-of-range cells return this by reference, so it must outlive every caller.
const std::string kEmpty;

// The look shared by the strip's captions: plain text, no outline, an opaque background.
void plain(osd::Caption& c, std::uint32_t back, std::uint32_t text) {
  c.set_Transparent(false);
  c.set_BackColor(back);
  c.set_CaptionINColor(text);
  c.set_CaptionOutlined(false);
  c.set_CaptionShadowed(false);
  c.set_CaptionAligmend(1);
}

}  // namespace

// Only these exact widths are matched. Any other width, 0 included, uses sizes[3].
const StripSize& SizeForWidth(const StripLayout& layout, int screen_width_px) {
  switch (screen_width_px) {
    case 640: return layout.sizes[0];
    case 800: return layout.sizes[1];
    case 1024: return layout.sizes[2];
    default: return layout.sizes[3];
  }
}

Picker::Picker(std::string name, Form1& form, Menus& menus, const StripLayout& layout)
    : f_(form), menus_(menus), name_(std::move(name)), layout_(layout), form_(name_, ""), zoom_(name_ + ".Zoom", "") {
  plain(form_, kColorKeyBlue, kCellTextRed);
  form_.set_ColorKey(true);
  for (std::size_t c = 0; c < layout_.columns; ++c) {
    osd::Caption& cell = shown_.emplace_back(name_ + ".Grid1(" + std::to_string(c) + ")", "");
    plain(cell, kColorKeyBlue, kCellTextRed);
    cell.set_ColorKey(true);
  }
  plain(zoom_, kZoomBack, kZoomText);
  f_.overlays.push_back(this);
}

Picker::~Picker() { std::erase(f_.overlays, static_cast<const osd::OverlayWindow*>(this)); }

std::size_t Picker::rows() const {
  // This is the ceiling of cells over columns, but never fewer than the design rows. For example,
  // 23 cells in 11 columns need 3 rows, while the phonetic grid's 88 cells need 8 and still report
  // its 9 design rows.
  const std::size_t needed = (cells_.size() + layout_.columns - 1) / layout_.columns;
  return std::max(layout_.design_rows, needed);
}

const std::string& Picker::cell(std::size_t r, std::size_t c) const {
  const std::size_t i = r * layout_.columns + c;
  // The column check stops c from running into the next row's cells, since r * columns + c would
  // otherwise alias them.
  return c < layout_.columns && i < cells_.size() ? cells_[i] : kEmpty;
}

void Picker::Show() {
  cells_ = Fill();
  Setup();
  // The start cell is not checked against the filled cells.
  current_ = layout_.start_row * layout_.columns + layout_.start_col;
  visible_ = true;
  ZoomFollow();
}

void Picker::Unload() {
  visible_ = false;
  cells_.clear();
  cells_.shrink_to_fit();
}

// The size row for the screen, the strip centred on the main window, one row high.
void Picker::Setup() {
  // The measured pixel width is used first, then the settings width. The main window's width falls
  // back to 800 pixels when the settings width is not positive.
  const int screen_px = f_.ScreenPixelWidth > 0 ? f_.ScreenPixelWidth : f_.settings.sWidth;
  const StripSize& size = SizeForWidth(layout_, screen_px);
  const int form1_width = (f_.settings.sWidth > 0 ? f_.settings.sWidth : 800) * osd::kTwipsPerPixel;
  // For example, the phonetic strip at 800 pixels has 11000 / 12, which rounds to 917 twips per
  // column. Its last column then starts at 9170 and is cut to 830 twips within the 10000-twip
  // form.
  column_width_ = static_cast<int>(std::lround(static_cast<double>(size.grid_width) / layout_.column_divisor));
  height_ = size.grid_height;
  form_width_ = size.form_width;
  form_left_ = (form1_width - form_width_) / 2;
  form_top_ = size.top;

  form_.move(form_left_, form_top_);
  form_.set_Width(form_width_);
  form_.set_Height(height_);
  for (std::size_t c = 0; c < shown_.size(); ++c) {
    osd::Caption& cell = shown_[c];
    const int left = static_cast<int>(c) * column_width_;
    cell.set_Font(kPickerFont, size.font, size.bold);
    cell.move(form_left_ + left, form_top_);
    // The form cuts what reaches past its right edge.
    cell.set_Width(std::clamp(form_width_ - left, 0, column_width_));
    cell.set_Height(height_);
  }
  zoom_.set_Font(kPickerFont, size.font, true);
  zoom_.set_Height(height_);
}

void Picker::ZoomFollow() {
  // Every column is redrawn from the current row, so a move to another row scrolls the strip.
  const std::size_t r = row();
  for (std::size_t c = 0; c < shown_.size(); ++c) shown_[c].set_Caption(cell(r, c));
  const int left = static_cast<int>(col()) * column_width_;
  zoom_.move(form_left_ + left, form_top_);
  zoom_.set_Width(std::clamp(form_width_ - left, 0, column_width_));
  zoom_.set_Caption(current_text());
}

void Picker::MoveTo(std::size_t index) {
  current_ = index;
  ZoomFollow();
}

void Picker::MoveRight() {
  // Because the cursor is one flat index, Right at the end of a row goes on to the first cell of
  // the next row.
  if (visible_ && current_ + 1 < filled()) MoveTo(current_ + 1);
}

void Picker::MoveLeft() {
  // The min keeps a cursor that sits beyond the filled cells inside them.
  if (visible_ && current_ > 0 && filled() > 0) MoveTo(std::min(current_ - 1, filled() - 1));
}

void Picker::MoveDown() {
  if (!visible_ || filled() == 0) return;
  // For example, with 23 cells in 11 columns, Down from 15 finds 26 past the end; row 2 is below
  // row 1, so it lands on 22. From 20, which is already in row 2, it stays.
  const std::size_t below = current_ + layout_.columns;
  if (below < filled())
    MoveTo(below);
  else if ((filled() - 1) / layout_.columns > row())
    MoveTo(filled() - 1);  // the row below is partly filled: its last cell
}

void Picker::MoveUp() {
  // Up on the top row does nothing; there is no wrapping.
  if (visible_ && current_ >= layout_.columns && filled() > 0)
    MoveTo(std::min(current_ - layout_.columns, filled() - 1));
}

bool Picker::contains(int x_px, int y_px) const {
  // Pixels become twips, and the test is half-open on both axes.
  const int x = x_px * osd::kTwipsPerPixel, y = y_px * osd::kTwipsPerPixel;
  return visible_ && x >= form_left_ && x < form_left_ + form_width_ && y >= form_top_ && y < form_top_ + height_;
}

void Picker::for_each_visible(const std::function<void(const osd::Caption&)>& fn) const {
  if (!visible_) return;
  fn(form_);
  // Captions cut to zero width are skipped, and so is Zoom.
  for (const osd::Caption& c : shown_)
    if (c.Width() > 0) fn(c);
  if (zoom_.Width() > 0) fn(zoom_);
}

}  // namespace vocari::menu
