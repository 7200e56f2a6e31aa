#pragma once
// The label control every on-screen text is drawn with: outlined letters, optional shadow,
// frame and gradient, see-through background. Retained: it keeps its properties and a
// revision number; the renderer re-rasterises a caption only when its revision changes.
// Lengths are twips (15 twips = 1 pixel).
#include <cstdint>
#include <string>

#include "platform/screen.h"

namespace vocari::osd {

// Measures text for auto-size and TextWidth/TextHeight (the renderer's fonts).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual void measure(const std::string& text, const std::string& font_name, double size_pt, bool bold,
                       int& width_px, int& height_px) const = 0;
};

inline constexpr int kTwipsPerPixel = 15;

class Caption {
 public:
  explicit Caption(std::string name, std::string text = "0");

  const std::string& name() const { return d_.name; }
  const std::string& text() const { return d_.text; }
  bool Visible() const { return visible_; }
  int Left() const { return d_.left; }
  int Top() const { return d_.top; }
  int Width() const { return d_.width; }
  int Height() const { return d_.height; }
  bool AutoSize() const { return autosize_; }
  double FontSize() const { return d_.font_size; }
  const std::string& FontName() const { return d_.font_name; }
  const CaptionDraw& draw() const { return d_; }

  void set_Caption(std::string text);
  void set_Visible(bool v) { visible_ = v; }
  void set_Left(int twips) { d_.left = twips; }
  void set_Top(int twips) { d_.top = twips; }
  void move(int left, int top) { d_.left = left; d_.top = top; }
  void set_Width(int twips) { d_.width = twips; touch(); }
  void set_Height(int twips) { d_.height = twips; touch(); }
  void set_AutoSize(bool on);
  void set_Font(std::string name, double size_pt, bool bold);
  void set_FontSize(double size_pt);
  void set_CaptionINColor(std::uint32_t c) { d_.in_color = c; touch(); }
  void set_CaptionOUTColor(std::uint32_t c) { d_.out_color = c; touch(); }
  void set_BackColor(std::uint32_t c) { d_.back_color = c; touch(); }
  void set_Transparent(bool on) { d_.transparent = on; touch(); }
  void set_CaptionTransparent(bool on) { d_.caption_transparent = on; touch(); }
  void set_CaptionOutlined(bool on);
  void set_CaptionShadowed(bool on) { d_.shadowed = on; touch(); }
  void set_Enabled(bool on) { d_.enabled = on; touch(); }
  void set_Borders(int style);
  void set_CaptionAligmend(int a) { d_.alignment = a; touch(); }
  void set_Gradient(int type, std::uint32_t start, std::uint32_t end, bool swap = false);

  // The font's measure plus the outline allowance (30 twips when outlined).
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  static void set_measurer(const TextMeasurer* m);

 private:
  void touch() { ++d_.revision; }
  void auto_size();
  int margin() const;

  CaptionDraw d_;
  bool visible_ = true;
  bool autosize_ = false;
};

}  // namespace vocari::osd
