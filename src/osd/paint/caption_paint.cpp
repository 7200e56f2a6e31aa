/*
 * Turns a caption's draw state into an ordered list of paint operations. plan_caption runs a
 * Planner, which adds gradient bands first and then draws the frame, the text layers, the picture
 * and the frame again, so the frame lies over anything drawn near the edges. Text is laid out
 * horizontally, as given or reversed by character, or vertically with one character per line. All
 * coordinates are twips from the caption's top-left corner, and text sizes come from
 * measure_twips, which uses the renderer's measurer or a fixed estimate. resolve_color,
 * frame_width and gradient_color are also used outside the planner.
 */
#include "osd/paint/caption_paint.h"

#include <algorithm>
#include <cstdlib>

#include "util/text_encoding.h"

namespace vocari::osd {
namespace {

// The outline prints 15 twips to each side of the text, so 30 is added to the measured size.
constexpr int kOutline = 30;  // outline allowance
constexpr int kShadow = 45;
constexpr int kPx = kTwipsPerPixel;

struct Ring {
  // The colours of one ring one pixel wide: top and left edges, then bottom and right edges.
  std::uint32_t top_left, bottom_right;
};

// Concentric rings per style, outermost first.
const std::vector<Ring>& rings(int style) {
  // The ring count of a style sets the frame width; for example, style 4 has four rings, a 4-pixel
  // frame. Styles outside 0..7 have no frame.
  static const std::vector<Ring> kStyles[8] = {
      {},
      {{kColorButtonShadow, kColor3DHighlight}, {kColor3DDarkShadow, kColor3DLight}},
      {{kColor3DHighlight, kColor3DDarkShadow}, {kColor3DDarkShadow, kColor3DHighlight}},
      {{kColor3DHighlight, kColor3DDarkShadow},
       {kColorButtonShadow, kColorButtonShadow},
       {kColor3DDarkShadow, kColor3DHighlight}},
      {{kColor3DHighlight, kColor3DDarkShadow},
       {kColor3DLight, kColorButtonShadow},
       {kColorButtonShadow, kColor3DLight},
       {kColor3DDarkShadow, kColor3DHighlight}},
      {{kColor3DDarkShadow, kColor3DDarkShadow}},
      {{kColor3DDarkShadow, kColor3DDarkShadow},
       {kColorButtonShadow, kColorButtonShadow},
       {kColor3DLight, kColor3DLight}},
      {{kColor3DDarkShadow, kColor3DDarkShadow},
       {kColorButtonShadow, kColorButtonShadow},
       {kColor3DLight, kColor3DLight},
       {kColor3DHighlight, kColor3DHighlight}},
  };
  static const std::vector<Ring> kNone;
  return (style >= 0 && style < 8) ? kStyles[style] : kNone;
}

PaintOp fill(int x, int y, int w, int h, std::uint32_t color) {
  PaintOp op;
  op.kind = PaintOp::Kind::Fill;
  op.x = x;
  op.y = y;
  op.w = w;
  op.h = h;
  op.color = color;
  return op;
}

PaintOp print(const std::string& text, int x, int y, std::uint32_t color, bool erase = false) {
  PaintOp op;
  op.kind = PaintOp::Kind::Text;
  op.x = x;
  op.y = y;
  op.color = color;
  op.text = text;
  op.erase = erase;
  return op;
}

// Takes the byte at `shift`; for example, channel(0x123456, 8) is 0x34.
std::uint8_t channel(std::uint32_t c, int shift) { return static_cast<std::uint8_t>((c >> shift) & 0xFF); }

class Planner {
 public:
  Planner(const CaptionDraw& d, const TextMeasurer* measurer, const Rect* view)
      : d_(d), measurer_(measurer), m_(frame_width(d.borders)), view_(view) {
    out_.width = d.width;
    out_.height = d.height;
    out_.transparent = d.transparent;
    out_.back_color = resolve_color(d.back_color);
    // The allowance applies only to outlined text, which is drawn larger than its measured size.
    allowance_ = d.outlined ? kOutline : 0;
  }

  CaptionPaint run() {
    gradient();
    const auto chars = utf8_chars(d_.text);
    // Display type 1 reverses the character order, 2 stacks the characters from top to bottom, 3
    // stacks them in reverse, and any other type prints the text as it is.
    switch (d_.display_type) {
      case 1: {
        std::string reversed;
        for (auto it = chars.rbegin(); it != chars.rend(); ++it) reversed += *it;
        text_at_base(reversed);
        break;
      }
      case 2:
      case 3: vertical(chars, d_.display_type == 3); break;
      default: text_at_base(d_.text);
    }
    return std::move(out_);
  }

 private:
  void gradient() {
    // Type 1 sweeps from left to right in vertical strips; type 2 sweeps downward in horizontal
    // strips.
    if (d_.gradient_type != 1 && d_.gradient_type != 2) return;
    const std::uint32_t from = d_.gradient_swap ? d_.gradient_end : d_.gradient_start;
    const std::uint32_t to = d_.gradient_swap ? d_.gradient_start : d_.gradient_end;
    const int inner_w = d_.width - 2 * m_, inner_h = d_.height - 2 * m_;
    if (inner_w <= 0 || inner_h <= 0) return;
    // Lines from `first` to `last` (twips into the gradient) can show.
    const bool down = d_.gradient_type == 2;
    const int length = down ? inner_h : inner_w;
    int first = 0, last = length;
    // With a view, only strips that can fall inside it are emitted; `first` is rounded down to a
    // whole pixel so the strips stay on the same pixel grid.
    if (view_) {
      const int view_from = down ? view_->y : view_->x, view_size = down ? view_->h : view_->w;
      first = std::max(0, (view_from - m_) / kPx * kPx);
      last = std::min(length, view_from + view_size - m_);
    }
    // One strip per pixel, each coloured by its offset along the sweep.
    for (int t = first; t < last; t += kPx) {
      if (down)
        out_.ops.push_back(fill(m_, m_ + t, inner_w, kPx, gradient_color(from, to, t, inner_h + m_)));
      else
        out_.ops.push_back(fill(m_ + t, m_, kPx, inner_h, gradient_color(from, to, t, inner_w + m_)));
    }
  }

  void frame_pass() {
    for (PaintOp& op : frame_lines(d_.borders, d_.width, d_.height)) out_.ops.push_back(std::move(op));
  }

  int picture_w() const { return d_.picture.empty() ? 0 : d_.picture_width; }

  // Shadow, outline and letters of one text whose outline box starts at (x, y).
  void layers(const std::string& text, int x, int y, bool horizontal) {
    // The shadow is printed first, so everything else covers it, and only while the caption is
    // enabled.
    if (d_.enabled && d_.shadowed) out_.ops.push_back(print(text, x + kShadow, y + kShadow, kShadowGrey));
    if (d_.outlined) {
      if (horizontal) {
        // Horizontal text shifts by 15 so the ±15 outline copies stay inside the box that the
        // 30-twip allowance reserves; vertical text already starts allowance_ below the frame.
        x += 15;
        y += 15;
      }
      const std::uint32_t outline = d_.enabled ? d_.out_color : kShadowGrey;
      // Eight copies at ±15 twips around the letters, skipping the centre, make the outline.
      for (int dy = -15; dy <= 15; dy += 15)
        for (int dx = -15; dx <= 15; dx += 15)
          if (dx || dy) out_.ops.push_back(print(text, x + dx, y + dy, outline));
    }
    // Letters are grey when disabled; with a transparent caption they print in the back colour,
    // with the erase flag set when the caption itself is transparent; otherwise they print in the
    // inside colour.
    if (!d_.enabled)
      out_.ops.push_back(print(text, x, y, kDisabledGrey));
    else if (d_.caption_transparent)
      out_.ops.push_back(print(text, x, y, out_.back_color, d_.transparent));
    else
      out_.ops.push_back(print(text, x, y, d_.in_color));
  }

  void picture() {
    if (d_.picture.empty()) return;
    PaintOp op;
    op.kind = PaintOp::Kind::Picture;
    op.text = d_.picture;
    op.x = m_;
    // The picture sits at the left inset, centred vertically.
    op.y = (d_.height - d_.picture_height) / 2;
    op.w = d_.picture_width;
    op.h = d_.picture_height;
    out_.ops.push_back(op);
  }

  void text_at_base(const std::string& text) {
    frame_pass();
    int x = m_ + picture_w(), y = m_;
    int tw = 0, th = 0;
    measure_twips(measurer_, d_, text, tw, th);
    tw += allowance_;
    th += allowance_;
    const bool sh = d_.shadowed;
    // Alignment 0 puts the text on the left and centres it vertically, 1 centres it both ways, 2
    // puts it on the right, and any other value puts it at the top-left inset. For example, with
    // alignment 1, a width of 3000, text 1000 wide, no shadow and no picture, x = 1000.
    switch (d_.alignment) {
      case 0:
        x = m_ + picture_w();
        y = d_.height / 2 - th / 2;
        break;
      case 1:
        x = static_cast<int>((d_.width - (sh ? kShadow : 0)) / 2.0 - tw / 2.0) + picture_w() / 2;
        y = static_cast<int>((d_.height - (sh ? 30 : 0)) / 2.0 - th / 2.0);
        break;
      case 2:
        x = d_.width - tw - m_ - (sh ? kShadow : 0);
        y = static_cast<int>(d_.height / 2.0 - th / 2.0) - (sh ? 30 : 0);
        break;
      default: x = m_; y = m_;
    }
    // Empty text skips the layers, but the frame and the picture are still drawn.
    if (!text.empty()) layers(text, x, y, true);
    picture();
    frame_pass();
  }

  void vertical(const std::vector<std::string>& chars, bool reverse) {
    frame_pass();
    int y = m_ + allowance_;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const std::string& ch = reverse ? chars[chars.size() - 1 - i] : chars[i];
      int cw = 0, chh = 0;
      measure_twips(measurer_, d_, ch, cw, chh);
      // Each character is centred horizontally on its own, and y moves down by that character's
      // height.
      const int x = (d_.width - cw) / 2;
      layers(ch, x, y, false);
      y += chh;
    }
    picture();
    frame_pass();
  }

  const CaptionDraw& d_;
  const TextMeasurer* measurer_;
  const int m_;
  const Rect* view_;
  int allowance_ = 0;
  CaptionPaint out_;
};

}  // namespace

std::uint32_t resolve_color(std::uint32_t color) {
  // With the high bit clear, the low 24 bits are the colour; with it set, the low byte selects a
  // system colour, so 0x80000010 gives the button shadow.
  if ((color & 0x80000000u) == 0) return color & 0xFFFFFF;
  switch (color & 0xFF) {
    case 5:   // window
    case 20:  // 3D highlight
      return kColor3DHighlight;
    case 8:   // window text
    case 18:  // button text
      return 0;
    case 16: return kColorButtonShadow;
    case 21: return kColor3DDarkShadow;
    case 22: return kColor3DLight;
    case 15:
    default: return kColorButtonFace;
  }
}

int frame_width(int borders) { return static_cast<int>(rings(borders).size()) * kPx; }

std::vector<PaintOp> frame_lines(int borders, int width, int height) {
  std::vector<PaintOp> lines;
  const auto& rs = rings(borders);
  // Ring i is inset by i pixels; the loop stops once a ring has no room left, so small captions
  // get fewer rings.
  for (std::size_t i = 0; i < rs.size(); ++i) {
    const int o = static_cast<int>(i) * kPx;
    const int w = width - 2 * o, h = height - 2 * o;
    if (w <= 0 || h <= 0) break;
    lines.push_back(fill(o, o, w, kPx, rs[i].top_left));                     // top
    lines.push_back(fill(o, o, kPx, h, rs[i].top_left));                     // left
    lines.push_back(fill(o, height - o - kPx, w, kPx, rs[i].bottom_right));  // bottom
    lines.push_back(fill(width - o - kPx, o, kPx, h, rs[i].bottom_right));   // right
  }
  return lines;
}

std::uint32_t gradient_color(std::uint32_t from, std::uint32_t to, int offset, int span) {
  // Each channel moves linearly from `from` toward `to`; for example, a channel from 0 to 200 over
  // a span of 100 is 100 at offset 50, and a span of 0 or less returns `from`.
  if (span <= 0) return from;
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int a = channel(from, shift), b = channel(to, shift);
    const double step = std::abs(b - a) / static_cast<double>(span);
    const double v = a + (b >= a ? 1 : -1) * step * offset;
    out |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(v), 0, 255)) << shift;
  }
  return out;
}

std::vector<std::string> utf8_chars(const std::string& text) {
  std::vector<std::string> out;
  std::string_view rest = text;
  while (!rest.empty()) {
    // take_chars cuts one whole character off the front, so multi-byte characters stay together.
    const std::string_view one = text::take_chars(rest, 1);
    out.emplace_back(one);
    rest.remove_prefix(one.size());
  }
  return out;
}

CaptionPaint plan_caption(const CaptionDraw& d, const TextMeasurer* measurer, const Rect* view) {
  return Planner(d, measurer, view).run();
}

void measure_twips(const TextMeasurer* measurer, const CaptionDraw& d, const std::string& text, int& width,
                   int& height) {
  int w = 0, h = 0;
  // The measurer reports pixels, which are converted to twips below.
  if (measurer) {
    measurer->measure(text, d.font_name, d.font_size, d.bold, w, h);
  } else {
    // Without a renderer (unit tests): every character one em wide, lines 1.15 em tall.
    const double px = d.font_size * 96.0 / 72.0;
    w = static_cast<int>(static_cast<double>(text::count_chars(text)) * px);
    // For example, at 12 points px = 16, so "abc" measures 48 pixels wide and 18 pixels tall.
    h = static_cast<int>(px * 1.15);
  }
  width = w * kTwipsPerPixel;
  height = h * kTwipsPerPixel;
}

}  // namespace vocari::osd
