#pragma once
// The screen mode the jukebox runs in. The program draws a logical screen of the configured
// mode (640x480, 800x600 or 1024x768) scaled to the monitor; the monitor's own mode is never
// switched. The mode records are kept so the limits and the restore step behave as before.
#include <cstdint>

#include "platform/screen.h"

namespace vocari::display {

struct Mode {
  int16_t width = 0, height = 0, bits = 0, frequency = 0;
};

class DisplayModes {
 public:
  explicit DisplayModes(Screen& screen) : screen_(screen) {}

  // Remembers the monitor's mode as the one to restore and as the upper limit.
  void SaveDisplayMode();
  // Limits a requested mode to the one found: a rate above it, a width or height at or
  // above it take the found value.
  Mode limit_to_found(Mode wanted) const;
  // Applies a mode (0 = keep): width and height only, colour only, frequency only, all
  // four, or any other combination re-applies the current record.
  void ChangeRes(int16_t width, int16_t height, int16_t color, int16_t frequency);
  void RestoreDisplayMode();

  const Mode& found() const { return found_; }
  const Mode& last() const { return last_; }
  // The mode applied last (the record handed to the screen).
  const Mode& current() const { return record_; }
  int applied_count() const { return applied_; }
  // The logical screen the frame is drawn at: the configured mode, or the last mode applied that
  // is not the monitor's own (the monitor keeps its mode; the frame is scaled onto it).
  Mode logical_screen() const { return logical_; }
  void set_logical_screen(int16_t width, int16_t height);

 private:
  void apply();

  Screen& screen_;
  Mode found_;
  Mode last_;
  Mode record_;
  Mode logical_;
  int applied_ = 0;
};

}  // namespace vocari::display
