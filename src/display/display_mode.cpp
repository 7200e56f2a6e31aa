#include "display/display_mode.h"

namespace vocari::display {

void DisplayModes::SaveDisplayMode() {
  const DisplayModeInfo m = screen_.current_mode();
  found_ = {static_cast<int16_t>(m.width), static_cast<int16_t>(m.height), static_cast<int16_t>(m.bits_per_pixel),
            static_cast<int16_t>(m.frequency)};
  record_ = found_;
}

Mode DisplayModes::limit_to_found(Mode wanted) const {
  if (wanted.frequency > found_.frequency) wanted.frequency = found_.frequency;
  if (wanted.width >= found_.width) wanted.width = found_.width;
  if (wanted.height >= found_.height) wanted.height = found_.height;
  return wanted;
}

void DisplayModes::ChangeRes(int16_t width, int16_t height, int16_t color, int16_t frequency) {
  const bool w = width != 0 && height != 0;
  if (w && color == 0 && frequency == 0) {
    record_ = {width, height, last_.bits, last_.frequency};
    apply();
    last_.width = width;
    last_.height = height;
  } else if (width == 0 && height == 0 && color != 0 && frequency == 0) {
    record_ = {last_.width, last_.height, color, last_.frequency};
    apply();
    last_.bits = color;
  } else if (width == 0 && height == 0 && color == 0 && frequency != 0) {
    record_ = {last_.width, last_.height, last_.bits, frequency};
    apply();
    last_.frequency = frequency;
  } else if (w && color != 0 && frequency != 0) {
    record_ = {width, height, color, frequency};
    apply();
    last_ = record_;
  } else if (width == 0 && height == 0 && color == 0 && frequency == 0) {
    return;
  } else {
    apply();  // the record still holds the mode found or the last one applied
  }
}

void DisplayModes::RestoreDisplayMode() { ChangeRes(found_.width, found_.height, found_.bits, found_.frequency); }

void DisplayModes::apply() {
  // The monitor keeps its mode: the logical screen of the mode asked for is scaled onto it
  // instead (a switch to 800x600 on a flat screen would only blur the picture).
  ++applied_;
  // The monitor's own mode (restored, or kept for a colour depth of 0) is not a screen the
  // program draws at: the frame stays at the configured size.
  const bool monitors = record_.width == found_.width && record_.height == found_.height;
  if (!monitors) set_logical_screen(record_.width, record_.height);
}

void DisplayModes::set_logical_screen(int16_t width, int16_t height) {
  if (width <= 0 || height <= 0) return;
  logical_ = {width, height, record_.bits, record_.frequency};
  screen_.set_logical_size(width, height);
}

}  // namespace vocari::display
