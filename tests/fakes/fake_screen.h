#pragma once
#include <deque>
#include <map>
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
  void show_cursor(bool v) override { cursor_visible = v; }
  void measure_text(const std::string& text, const std::string&, double size_pt, bool, int& w, int& h) override {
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
};

}  // namespace vocari::fakes
