#pragma once
// The window, its input and the renderer. The core describes a frame as a draw list of
// captions in logical pixels of the configured screen mode (640x480, 800x600, 1024x768);
// the backend scales it to the real window, letterboxed.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vocari {

// One input event, keys identified by Windows virtual-key numbers so that key-code
// files written for the original keyboard layouts work unchanged.
struct InputEvent {
  enum class Type { Key, MouseDown, MouseUp, Click, DblClick, RightClick, Quit, Expose, MouseMove };
  Type type = Type::Key;
  int vk = 0;         // virtual-key number for Type::Key
  int modifiers = 0;  // Alt 1, Ctrl 2, Shift 4
  int x = 0, y = 0;   // logical pixels for mouse events
};

// A caption as the renderer needs it. Lengths in twips (15 twips = 1 pixel), colours as
// 0x00BBGGRR (red in the low byte); a colour with the high bit set is a system colour.
struct CaptionDraw {
  std::string name;
  std::string text;
  int left = 0, top = 0, width = 0, height = 0;
  std::string font_name;
  double font_size = 11.25;  // points at 96 dpi
  bool bold = false;
  std::uint32_t back_color = 0x8000000F;  // system button face
  std::uint32_t in_color = 0xFFFFFF;
  std::uint32_t out_color = 0;
  bool transparent = true;
  // A colour-keyed window: every pixel of pure blue (0xFF0000) drawn for this caption, its
  // background included, is see-through, so only the other colours float over the picture.
  bool color_key = false;
  bool caption_transparent = false;
  bool outlined = true;
  bool shadowed = true;
  bool enabled = true;
  int borders = 0;
  int display_type = 0;   // 0 normal, 1 reversed, 2 vertical, 3 vertical reversed
  int alignment = 0;      // 0 left, 1 centred, 2 right
  int gradient_type = 0;  // 0 none, 1 left to right, 2 top to bottom
  std::uint32_t gradient_start = 0xFFFFFF;
  std::uint32_t gradient_end = 0x404040;
  bool gradient_swap = false;
  std::string picture;                        // image file drawn left of the text; empty: none
  int picture_width = 0, picture_height = 0;  // twips
  std::uint64_t revision = 0;                 // changes whenever anything above changes (texture cache key)
  // Karaoke wipe: when wipe >= 0 the left `wipe` share (0..1) of the text's width is drawn in
  // the sung colours instead. Not part of the revision: a moving wipe re-uses both textures.
  double wipe = -1;
  std::uint32_t wipe_in_color = 0xFFFFFF;
  std::uint32_t wipe_out_color = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// A QR code: dark modules as black squares on a white square (quiet zone included) filling
// `area` (logical pixels); size 0: none.
struct QrDraw {
  Rect area;
  int size = 0;            // modules per side
  std::vector<bool> dark;  // row by row
};

struct DrawList {
  int logical_width = 800;
  int logical_height = 600;
  std::uint32_t background = 0;  // the form's colour
  Rect video;                    // the video area (Picture1) in logical pixels
  // A still picture (image file) drawn over the video area's picture and under the captions;
  // empty path: none. Stretched to `picture_area` (logical pixels).
  std::string picture;
  Rect picture_area;
  // The background-video player's picture, laid out over `overlay_video` and shown only inside
  // `overlay_clip` (its window); empty: none. Logical pixels.
  Rect overlay_video;
  Rect overlay_clip;
  QrDraw qr;                          // over the pictures, under the captions
  std::vector<CaptionDraw> captions;  // back to front
  // Brightness applied by the renderer over the whole composed frame, video included: 768
  // entries (red, green, blue; 256 each) mapping a channel value to the shown one. Empty: none.
  std::vector<std::uint8_t> tone;
};

// A display gamma ramp: 256 entries per channel, 0..65535.
struct GammaRamp {
  std::array<std::uint16_t, 256> red{}, green{}, blue{};
  bool operator==(const GammaRamp&) const = default;
};

// Measures text in the renderer's fonts, in pixels (auto-sized captions, text layout).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual void measure(const std::string& text, const std::string& font_name, double size_pt, bool bold, int& width_px,
                       int& height_px) const = 0;
};

struct PixelSize {
  int width = 0, height = 0;
};

struct DisplayModeInfo {
  int width = 0, height = 0, bits_per_pixel = 0, frequency = 0;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // The mode of the monitor the window is on (the desktop's mode).
  virtual DisplayModeInfo current_mode() = 0;
  // Opens the borderless full-screen window (or the offscreen surface when headless).
  virtual bool open(int logical_width, int logical_height) = 0;
  virtual void set_logical_size(int width, int height) = 0;
  // Next pending input event; false when none. User-interface thread.
  virtual bool poll(InputEvent& event) = 0;
  // Draws one frame. User-interface thread.
  virtual void present(const DrawList& frame) = 0;
  // Writes the last frame as PNG, at logical size.
  virtual bool screenshot(const std::filesystem::path& png) = 0;
  virtual void show_cursor(bool visible) = 0;
  // Confines the pointer to an area of the logical screen; nullptr releases it.
  virtual void clip_cursor(const Rect* area) = 0;
  // Moves the pointer to a point of the logical screen.
  virtual void warp_cursor(int x, int y) = 0;
  // Brings the window back to full screen (after the desktop took it); false when it already was.
  virtual bool make_full_screen() = 0;
  // The display's gamma ramp; false when the display server offers none (Wayland, Xvfb,
  // headless): the renderer then applies the brightness itself (DrawList::tone).
  virtual bool get_gamma_ramp(GammaRamp& ramp) = 0;
  virtual bool set_gamma_ramp(const GammaRamp& ramp) = 0;
  // Measures text in pixels for the given font (for auto-sized captions).
  virtual void measure_text(const std::string& text, const std::string& font_name, double size_pt, bool bold,
                            int& width_px, int& height_px) = 0;
  // The size of a picture file as the renderer decodes it; nullopt when it cannot show it.
  virtual std::optional<PixelSize> picture_size(const std::filesystem::path& file) = 0;
  // The renderer's text measurer; null where there are no fonts (captions then estimate).
  virtual const TextMeasurer* text_measurer() const { return nullptr; }
};

}  // namespace vocari
