/*
 * Records what a Screen is asked to do and replays input the test queued. poll drains the input
 * deque front to back. present keeps only the latest frame plus a running count. Cursor and window
 * requests go into calls in order. The gamma calls work only while has_gamma is set, and both read
 * and write the single ramp field.
 */
#pragma once
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace vocari::fakes {

// Keeps the frames it was given and hands out queued input.
class FakeScreen final : public Screen {
 public:
  DisplayModeInfo current_mode() override { return mode; }
  bool open(int w, int h) override {
    logical_w = w;
    logical_h = h;
    return true;
  }
  void set_logical_size(int w, int h) override {
    logical_w = w;
    logical_h = h;
  }
  bool poll(InputEvent& e) override {
    // An empty queue returns false and leaves e untouched.
    if (input.empty()) return false;
    e = input.front();
    input.pop_front();
    return true;
  }
  void present(const DrawList& frame) override {
    last_frame = frame;
    ++frames;
  }
  bool screenshot(const std::filesystem::path&) override { return true; }
  void show_cursor(bool v) override {
    cursor_visible = v;
    calls.push_back(v ? "show_cursor" : "hide_cursor");
  }
  void clip_cursor(const Rect* area) override {
    clip = area ? std::optional<Rect>(*area) : std::nullopt;
    calls.push_back(area ? "clip_cursor" : "release_cursor");
  }
  void warp_cursor(int x, int y) override {
    cursor_x = x;
    cursor_y = y;
    calls.push_back("warp_cursor(" + std::to_string(x) + "," + std::to_string(y) + ")");
  }
  bool make_full_screen() override {
    calls.push_back("make_full_screen");
    // Returns true only when the window was not already full screen. Since full_screen starts
    // true, a first call returns false unless a test cleared it.
    const bool changed = !full_screen;
    full_screen = true;
    return changed;
  }
  bool get_gamma_ramp(GammaRamp& r) override {
    if (!has_gamma) return false;
    r = ramp;
    return true;
  }
  bool set_gamma_ramp(const GammaRamp& r) override {
    if (!has_gamma) return false;
    ramp = r;
    ++ramp_sets;
    return true;
  }
  void measure_text(const std::string& text, const std::string&, double size_pt, bool, int& w, int& h) override {
    // Width is the byte count times the point size, so multibyte UTF-8 text counts each byte. For
    // example, "abc" at 20 pt gives w 60 and h 26, because 80/3 truncates to 26.
    w = static_cast<int>(text.size() * size_pt);
    h = static_cast<int>(size_pt * 4 / 3);
  }

  // Pictures the test made, by path; any other file is not a picture.
  std::optional<PixelSize> picture_size(const std::filesystem::path& file) override {
    const auto it = pictures.find(file);
    if (it == pictures.end()) return std::nullopt;
    return it->second;
  }

  DisplayModeInfo mode{1920, 1080, 32, 60};
  std::map<std::filesystem::path, PixelSize> pictures;
  int logical_w = 0, logical_h = 0;
  std::deque<InputEvent> input;
  DrawList last_frame;
  int frames = 0;
  bool cursor_visible = false;
  std::optional<Rect> clip;
  int cursor_x = -1, cursor_y = -1;
  bool full_screen = true;
  // A display with a gamma ramp (X11 with RandR) when set; its ramp starts as identity.
  bool has_gamma = false;
  GammaRamp ramp = identity_ramp();
  int ramp_sets = 0;
  std::vector<std::string> calls;  // cursor and window requests, in order

  static GammaRamp identity_ramp() {
    GammaRamp r;
    // Multiplying by 257 spreads 0..255 evenly over the 16-bit range: 1 gives 257 and 255 gives
    // 65535.
    for (int i = 0; i < 256; ++i) r.red[i] = r.green[i] = r.blue[i] = static_cast<std::uint16_t>(i * 257);
    return r;
  }
};

}  // namespace vocari::fakes
