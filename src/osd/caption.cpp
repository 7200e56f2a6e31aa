#include "osd/caption.h"

namespace vocari::osd {
namespace {

const TextMeasurer* g_measurer = nullptr;

// Without a renderer (unit tests), text is measured as a fixed-pitch font: every character
// is as wide as the em and the line is 4/3 of the point size tall in pixels.
void fallback_measure(const std::string& text, double size_pt, int& w, int& h) {
  int chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  const double px = size_pt * 96.0 / 72.0;
  w = static_cast<int>(chars * px);
  h = static_cast<int>(px * 1.15);
}

}  // namespace

void Caption::set_measurer(const TextMeasurer* m) { g_measurer = m; }

Caption::Caption(std::string name, std::string text) {
  d_.name = std::move(name);
  d_.text = std::move(text);
  d_.font_name = "標楷體";
}

void Caption::set_Caption(std::string text) {
  if (text == d_.text) return;
  d_.text = std::move(text);
  touch();
  auto_size();
}

void Caption::set_AutoSize(bool on) {
  autosize_ = on;
  touch();
  auto_size();
}

void Caption::set_Font(std::string name, double size_pt, bool bold) {
  d_.font_name = std::move(name);
  d_.font_size = size_pt;
  d_.bold = bold;
  touch();
  auto_size();
}

void Caption::set_FontSize(double size_pt) {
  d_.font_size = size_pt;
  touch();
  auto_size();
}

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

void Caption::set_Gradient(int type, std::uint32_t start, std::uint32_t end, bool swap) {
  d_.gradient_type = type;
  d_.gradient_start = start;
  d_.gradient_end = end;
  d_.gradient_swap = swap;
  touch();
}

int Caption::margin() const {
  static constexpr int kFrame[8] = {0, 30, 30, 45, 60, 15, 45, 60};
  return (d_.borders >= 0 && d_.borders < 8) ? kFrame[d_.borders] : 0;
}

int Caption::TextWidth(const std::string& text) const {
  int w = 0, h = 0;
  if (g_measurer)
    g_measurer->measure(text, d_.font_name, d_.font_size, d_.bold, w, h);
  else
    fallback_measure(text, d_.font_size, w, h);
  return w * kTwipsPerPixel + (d_.outlined ? 30 : 0);
}

int Caption::TextHeight(const std::string& text) const {
  int w = 0, h = 0;
  if (g_measurer)
    g_measurer->measure(text, d_.font_name, d_.font_size, d_.bold, w, h);
  else
    fallback_measure(text, d_.font_size, w, h);
  return h * kTwipsPerPixel + (d_.outlined ? 30 : 0);
}

void Caption::auto_size() {
  if (!autosize_) return;
  // TextWidth/TextHeight already include the outline allowance.
  d_.width = TextWidth(d_.text) + 2 * margin();
  d_.height = TextHeight(d_.text.empty() ? std::string(" ") : d_.text) + 2 * margin();
}

}  // namespace vocari::osd
