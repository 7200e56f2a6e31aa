#pragma once
// The caption's drawing algorithm as plain data: what to paint where, in twips, for one
// caption. The renderer executes the list; tests check it without a screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace vocari::osd {

inline constexpr int kTwipsPerPixel = 15;

// The most characters a caption lays out and draws. A caption is one line of a screen at most
// 1024 pixels wide (or tall), and no visible character is narrower than a pixel, so more can
// never show; a longer text (a runaway catalogue title) keeps its full length as the caption's
// text, but only this many characters of it are measured and handed to the renderer.
inline constexpr std::size_t kMaxShownChars = 1024;

// The font's measure of `text` in twips, through `measurer` (the renderer's fonts) or, without
// one, a fixed-pitch estimate (every character one em wide).
void measure_twips(const TextMeasurer* measurer, const CaptionDraw& d, const std::string& text, int& width,
                   int& height);

// Windows' 3D system colours (red in the low byte).
inline constexpr std::uint32_t kColor3DHighlight = 0xFFFFFF;
inline constexpr std::uint32_t kColor3DLight = 0xE3E3E3;
inline constexpr std::uint32_t kColorButtonShadow = 0xA0A0A0;
inline constexpr std::uint32_t kColor3DDarkShadow = 0x696969;
inline constexpr std::uint32_t kColorButtonFace = 0xF0F0F0;
inline constexpr std::uint32_t kShadowGrey = 8421504;
inline constexpr std::uint32_t kDisabledGrey = 14737632;

// A colour with the high bit set names a system colour; others are returned unchanged.
std::uint32_t resolve_color(std::uint32_t color);

// Frame width of a Borders style (0 for an unknown style).
int frame_width(int borders);

struct PaintOp {
  enum class Kind { Fill, Text, Picture };
  Kind kind = Kind::Fill;
  int x = 0, y = 0, w = 0, h = 0;  // twips; w/h for fills and pictures
  std::uint32_t color = 0;
  std::string text;
  // Letters in the see-through background colour: they cut holes instead of painting.
  bool erase = false;
};

struct CaptionPaint {
  int width = 0, height = 0;  // twips
  bool transparent = true;    // background pixels show what lies behind
  std::uint32_t back_color = 0;
  std::vector<PaintOp> ops;  // in painting order
};

// The redraw algorithm: gradient, frame, shadow, outline, letters, picture, frame again.
// With `view` (twips, relative to the caption), gradient lines wholly outside it are left out:
// only that part of the caption will be drawn.
CaptionPaint plan_caption(const CaptionDraw& d, const TextMeasurer* measurer, const Rect* view = nullptr);

// The frame lines of a style for a control of width x height twips, outermost first.
std::vector<PaintOp> frame_lines(int borders, int width, int height);

// Colour of the gradient line `offset` twips into the gradient of length `span`
// (inner size plus the margin on the starting side).
std::uint32_t gradient_color(std::uint32_t from, std::uint32_t to, int offset, int span);

// The characters of a UTF-8 text, in order.
std::vector<std::string> utf8_chars(const std::string& text);

}  // namespace vocari::osd
