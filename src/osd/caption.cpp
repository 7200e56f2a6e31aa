/*
 * Keeps each caption's whole text in text_ and the part it can draw in d_.text, which shown_part
 * recomputes whenever text, display type or alignment change. Every setter that changes something
 * drawn increments the revision through touch. Setters that affect size then call auto_size, which
 * does nothing unless AutoSize is on. deliver_mouse hit-tests form coordinates and passes
 * control-relative ones to whichever handler is set.
 */
#include "osd/caption.h"

#include <charconv>

#include "util/text_encoding.h"

namespace vocari::osd {
namespace {

// Added once to TextWidth and TextHeight, and once or twice per axis in auto_size, when the
// caption is outlined.
constexpr int kOutline = 30;
constexpr int kShadow = 45;

}  // namespace

std::string shown_part(const std::string& whole, int display_type, int alignment) {
  // A UTF-8 character takes at least one byte, so a text no longer than the limit in bytes needs
  // no character count.
  if (whole.size() <= kMaxShownChars) return whole;  // never more characters than bytes
  const std::size_t n = text::count_chars(whole);
  if (n <= kMaxShownChars) return whole;
  enum class Keep { Start, Middle, End };
  const bool horizontal = display_type < 2;
  Keep keep = Keep::Start;
  // Only horizontal types (0 and 1) honour alignment: 2 keeps the end, 1 keeps the middle.
  // Vertical types start from keeping the start.
  if (horizontal && alignment == 2) keep = Keep::End;
  if (horizontal && alignment == 1) keep = Keep::Middle;
  // Reversed captions draw the text's last character first.
  if (display_type == 1 || display_type == 3) {
    if (keep == Keep::Start)
      keep = Keep::End;
    else if (keep == Keep::End)
      keep = Keep::Start;
  }
  // With 5 characters too many, Start skips 0, End skips 5 and Middle skips 2.
  const std::size_t extra = n - kMaxShownChars;
  const std::size_t skip = keep == Keep::Start ? 0 : (keep == Keep::End ? extra : extra / 2);
  return std::string(text::take_chars(text::drop_chars(whole, skip), kMaxShownChars));
}

Caption::Caption(std::string name, std::string text) : text_(std::move(text)) {
  d_.name = std::move(name);
  d_.font_name = "標楷體";
  update_shown();
}

void Caption::update_shown() {
  std::string shown = shown_part(text_, d_.display_type, d_.alignment);
  // An unchanged visible part does not bump the revision.
  if (shown == d_.text) return;
  d_.text = std::move(shown);
  touch();
}

void Caption::set_Caption(std::string text) {
  // Setting the same text returns before any redraw or resize.
  if (text == text_) return;
  text_ = std::move(text);
  update_shown();
  touch();
  auto_size();
}

void Caption::set_CaptionAligmend(int a) {
  set(d_.alignment, a);
  update_shown();
}

void Caption::set_AutoSize(bool on) {
  autosize_ = on;
  touch();
  auto_size();
}

void Caption::set_Font(std::string name, double size_pt, bool bold) {
  if (name == d_.font_name && size_pt == d_.font_size && bold == d_.bold) return;
  d_.font_name = std::move(name);
  d_.font_size = size_pt;
  d_.bold = bold;
  touch();
  auto_size();
}

void Caption::set_FontSize(double size_pt) { set_Font(d_.font_name, size_pt, d_.bold); }

void Caption::set_CaptionOutlined(bool on) {
  d_.outlined = on;
  touch();
  if (on) auto_size();
}

void Caption::set_Borders(int style) {
  d_.borders = style;
  touch();
  auto_size();
}

void Caption::set_DisplayType(int type) {
  // An out-of-range type is ignored without touching the revision.
  if (type < 0 || type > 3) return;
  d_.display_type = type;
  update_shown();
  touch();
  auto_size();
}

void Caption::set_DisplayVertikal(bool on) {
  const int t = d_.display_type;
  // For example, type 1 with on becomes 3, and type 3 with off becomes 1. Types already on the
  // requested side stay as they are.
  if (on && t < 2) d_.display_type = t + 2;
  if (!on && t >= 2) d_.display_type = t - 2;
  update_shown();
  touch();
  auto_size();
}

void Caption::set_Gradient(int type, std::uint32_t start, std::uint32_t end, bool swap) {
  d_.gradient_type = type;
  d_.gradient_start = start;
  d_.gradient_end = end;
  d_.gradient_swap = swap;
  touch();
}

void Caption::set_CaptionPicture(std::string path, int width_twips, int height_twips) {
  d_.picture = std::move(path);
  // An empty path zeroes both sizes, so auto_size adds nothing for a picture.
  d_.picture_width = d_.picture.empty() ? 0 : width_twips;
  d_.picture_height = d_.picture.empty() ? 0 : height_twips;
  touch();
  auto_size();
}

void Caption::set_measurer(const TextMeasurer* m) {
  if (measurer_ == m) return;
  measurer_ = m;
  touch();
  auto_size();
}

int Caption::TextWidth(const std::string& text) const {
  int w = 0, h = 0;
  measure_twips(measurer_, d_, text, w, h);
  return w + (d_.outlined ? kOutline : 0);
}

int Caption::TextHeight(const std::string& text) const {
  int w = 0, h = 0;
  measure_twips(measurer_, d_, text, w, h);
  return h + (d_.outlined ? kOutline : 0);
}

void Caption::auto_size() {
  if (!autosize_) return;
  const int m = frame_width(d_.borders);
  const int allowance = d_.outlined ? kOutline : 0;
  const bool picture = !d_.picture.empty();
  // Vertical text stacks characters: the width is the widest character and the height is the sum
  // of their heights. The outline allowance counts twice across and once down.
  if (d_.display_type >= 2) {
    int widest = 0, sum = 0;
    for (const std::string& ch : utf8_chars(d_.text)) {
      int w = 0, h = 0;
      measure_twips(measurer_, d_, ch, w, h);
      widest = std::max(widest, w);
      sum += h;
    }
    d_.width = widest + 2 * m + 2 * allowance + (picture ? d_.picture_width : 0);
    d_.height = sum + 2 * m + allowance + (picture ? d_.picture_height : 0);
    return;
  }
  int w = 0, h = 0;
  // An empty caption keeps the height of a line, so a status line does not collapse.
  measure_twips(measurer_, d_, d_.text.empty() ? std::string(" ") : d_.text, w, h);
  // A blank is measured so the height stays that of a line, but the width of empty text is 0.
  if (d_.text.empty()) w = 0;
  d_.width = w + 2 * m + allowance;
  d_.height = h + 2 * m + allowance;
  if (picture) {
    d_.width += d_.picture_width;
    // The picture replaces the text height. With h 300, frame 15 and outline 30, a 600-twip
    // picture and a shadow give a height of 360 + 600 - 300 + 45 = 705.
    d_.height += d_.picture_height - h + (d_.shadowed ? kShadow : 0);
  }
}

bool Caption::deliver_mouse(InputEvent::Type type, int button, int shift, int x, int y) {
  const int rx = x - d_.left, ry = y - d_.top;
  // Hidden controls and points outside return false, so the caller can try another control. The
  // right and bottom edges are exclusive.
  if (!visible_ || rx < 0 || ry < 0 || rx >= d_.width || ry >= d_.height) return false;
  switch (type) {
    case InputEvent::Type::MouseDown:
      if (MouseDown) MouseDown(button, shift, rx, ry);
      break;
    case InputEvent::Type::MouseUp:
      if (MouseUp) MouseUp(button, shift, rx, ry);
      break;
    case InputEvent::Type::Click:
      if (Click) Click();
      break;
    case InputEvent::Type::DblClick:
      if (DblClick) DblClick();
      break;
    // Any other event type reaches MouseMove.
    default:
      if (MouseMove) MouseMove(button, shift, rx, ry);
  }
  return true;
}

}  // namespace vocari::osd
