#pragma once
// The label control every on-screen text is drawn with: outlined letters, optional shadow,
// frame and gradient, see-through background. Retained: it keeps its properties and a
// revision number; the renderer re-rasterises a caption only when its revision changes.
// Lengths are twips (15 twips = 1 pixel). User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "osd/paint/caption_paint.h"
#include "platform/screen.h"

namespace vocari::osd {

// The part of `text` a caption of that display type and alignment can show: the whole text, or
// kMaxShownChars characters from the end that is drawn first (the start, the end for reversed
// or right-aligned text, the middle for centred text).
std::string shown_part(const std::string& text, int display_type, int alignment);

class Caption {
 public:
  explicit Caption(std::string name, std::string text = "0");

  // Mouse events raised to the form: button, shift, x, y (twips, relative to the control).
  using MouseHandler = std::function<void(int button, int shift, int x, int y)>;
  MouseHandler MouseDown, MouseMove, MouseUp;
  std::function<void()> Click, DblClick;
  std::string Con_LinkKey;  // free tag

  const std::string& name() const { return d_.name; }
  // The caption's whole text; draw().text holds the part that can show (shown_part).
  const std::string& text() const { return text_; }
  bool Visible() const { return visible_; }
  int Left() const { return d_.left; }
  int Top() const { return d_.top; }
  int Width() const { return d_.width; }
  int Height() const { return d_.height; }
  bool AutoSize() const { return autosize_; }
  double FontSize() const { return d_.font_size; }
  bool FontBold() const { return d_.bold; }
  const std::string& FontName() const { return d_.font_name; }
  int Borders() const { return d_.borders; }
  bool Transparent() const { return d_.transparent; }
  bool ColorKey() const { return d_.color_key; }
  std::uint32_t BackColor() const { return d_.back_color; }
  std::uint32_t CaptionINColor() const { return d_.in_color; }
  std::uint32_t CaptionOUTColor() const { return d_.out_color; }
  bool CaptionTransparent() const { return d_.caption_transparent; }
  bool CaptionOutlined() const { return d_.outlined; }
  bool CaptionShadowed() const { return d_.shadowed; }
  bool DisplayVertikal() const { return d_.display_type >= 2; }
  int DisplayType() const { return d_.display_type; }
  std::uint32_t CaptionGradientStart() const { return d_.gradient_start; }
  std::uint32_t CaptionGradientEnds() const { return d_.gradient_end; }
  bool CaptionGradientchangeColor() const { return d_.gradient_swap; }
  int CaptionGradientTyp() const { return d_.gradient_type; }
  bool Enabled() const { return d_.enabled; }
  int CaptionAligmend() const { return d_.alignment; }
  const std::string& CaptionPicture() const { return d_.picture; }
  const CaptionDraw& draw() const { return d_; }

  void set_Caption(std::string text);
  void set_Visible(bool v) { visible_ = v; }
  void set_Left(int twips) { d_.left = twips; }
  void set_Top(int twips) { d_.top = twips; }
  void move(int left, int top) {
    d_.left = left;
    d_.top = top;
  }
  void set_Width(int twips) {
    d_.width = twips;
    touch();
  }
  void set_Height(int twips) {
    d_.height = twips;
    touch();
  }
  void set_AutoSize(bool on);
  void set_Font(std::string name, double size_pt, bool bold);
  void set_FontName(std::string name) { set_Font(std::move(name), d_.font_size, d_.bold); }
  void set_FontSize(double size_pt);
  void set_FontBold(bool bold) { set_Font(d_.font_name, d_.font_size, bold); }
  void set_CaptionINColor(std::uint32_t c) { set(d_.in_color, c); }
  void set_CaptionOUTColor(std::uint32_t c) { set(d_.out_color, c); }
  void set_BackColor(std::uint32_t c) { set(d_.back_color, c); }
  void set_Transparent(bool on) { set(d_.transparent, on); }
  // Pure blue (0xFF0000) becomes see-through, as in a window keyed on that colour.
  void set_ColorKey(bool on) { set(d_.color_key, on); }
  void set_CaptionTransparent(bool on) { set(d_.caption_transparent, on); }
  void set_CaptionOutlined(bool on);
  void set_CaptionShadowed(bool on) { set(d_.shadowed, on); }
  void set_Enabled(bool on) { set(d_.enabled, on); }
  void set_Borders(int style);
  void set_CaptionAligmend(int a);
  // 0..3; 2 and 3 switch DisplayVertikal on, 0 and 1 off.
  void set_DisplayType(int type);
  // Off turns vertical types into their horizontal twin (3 -> 1, 2 -> 0); on does the reverse.
  void set_DisplayVertikal(bool on);
  void set_CaptionGradientStart(std::uint32_t c) { set(d_.gradient_start, c); }
  void set_CaptionGradientEnds(std::uint32_t c) { set(d_.gradient_end, c); }
  void set_CaptionGradientchangeColor(bool on) { set(d_.gradient_swap, on); }
  void set_CaptionGradientTyp(int type) { set(d_.gradient_type, type); }
  void set_Gradient(int type, std::uint32_t start, std::uint32_t end, bool swap = false);
  // An image file and its size in twips; empty path removes the picture.
  void set_CaptionPicture(std::string path, int width_twips, int height_twips);
  // Redraw now: the renderer sees a new revision.
  void Refresh() { touch(); }

  // The font's measure plus the outline allowance (30 twips when outlined).
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  // The control's stored description: every property that differs from its default, and
  // loading one back (missing properties take their defaults; auto-size and redraw follow).
  std::map<std::string, std::string> save_properties() const;
  void load_properties(const std::map<std::string, std::string>& stored);

  // Routes a mouse event in form twips to the handlers; false when outside the control.
  bool deliver_mouse(InputEvent::Type type, int button, int shift, int x, int y);

  // The renderer's text measurer for auto-size and TextWidth/TextHeight; null: an estimate.
  void set_measurer(const TextMeasurer* m);
  const TextMeasurer* measurer() const { return measurer_; }

 private:
  template <class T>
  void set(T& field, T value) {
    if (field == value) return;
    field = value;
    touch();
  }
  void touch() { ++d_.revision; }
  void auto_size();
  // d_.text from text_, display type and alignment.
  void update_shown();

  std::string text_;
  CaptionDraw d_;
  bool visible_ = true;
  bool autosize_ = false;
  const TextMeasurer* measurer_ = nullptr;
};

}  // namespace vocari::osd
