#pragma once
// Draws the main window whenever what it shows has changed, at most 60 times a second.
// Runs as a loop source, so frames also appear while a modal box or a busy wait pumps events.
#include <cstdint>
#include <filesystem>

#include "runtime/event_loop.h"

namespace vocari {

class Form1;

class FramePresenter : public InputSource {
 public:
  explicit FramePresenter(Form1& form);
  bool pump() override;
  Micros next_deadline() const override;
  // Presents the current frame now and writes it as PNG (logical size).
  bool screenshot(const std::filesystem::path& png);
  int frames_presented() const { return frames_; }

 private:
  std::uint64_t signature();
  Form1& form_;
  std::uint64_t last_signature_ = 0;
  Micros last_present_{-1'000'000};
  bool pending_ = true;
  int frames_ = 0;
};

}  // namespace vocari
