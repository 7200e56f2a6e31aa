/*
 * Drives the on-screen keypad. The constructor binds each key caption's Click to LblWordCar_Click,
 * and Form_DblClick shows and centres Frame1. click_at hit-tests a pointer position against the
 * visible keys and fires the one hit. A click is routed by index: keys 0–9 feed their digit to
 * NumberEntry, key kClose hides the keypad, and the rest call their operation from kKeyOperations.
 * All state lives in Form1's controls and timers.
 */
#include "input/keypad.h"

#include "app/form1.h"
#include "input/number_entry.h"
#include "osd/caption.h"

namespace vocari::input {

namespace {
// Logical pixels above the middle of the screen at which the keypad is centred.
constexpr int kRaisePx = 50;
// Form units per logical pixel; Frame1 and its keys are placed and sized in these units.
constexpr int kTwips = 15;

// An empty operation: entries 0–10 (the ten digits and the close key) hold it, and entries 11–23
// hold an operation.
constexpr std::optional<Op> kDigitOrClose;
constexpr std::optional<Op> kKeyOperations[Keypad::kKeys] = {
    kDigitOrClose, kDigitOrClose,  kDigitOrClose,  kDigitOrClose, kDigitOrClose,   kDigitOrClose,
    kDigitOrClose, kDigitOrClose,  kDigitOrClose,  kDigitOrClose, kDigitOrClose,   Op::ChangeSong,
    Op::VolumeUp,  Op::VolumeDown, Op::InsertPick, Op::SkipSong,  Op::TuneBoyGirl, Op::Song5File,
    Op::ChangeF1,  Op::DelBack,    Op::VolumeMute, Op::RndSong,   Op::RepeatSong,  Op::Slow};
}  // namespace

Keypad::Keypad(Form1& form, Operations& operations, NumberEntry& entry) : f_(form), ops_(operations), entry_(entry) {
  // The handlers capture this, so the Keypad must stay at one address while the captions can fire;
  // keys past LblWordCar's size get no handler.
  for (std::size_t i = 0; i < kKeys && i < f_.LblWordCar.size(); ++i)
    f_.LblWordCar(i).Click = [this, i] { LblWordCar_Click(i); };
}

std::optional<Op> Keypad::operation_of(std::size_t index) {
  return index < kKeys ? kKeyOperations[index] : std::nullopt;
}

void Keypad::Form_DblClick() {
  if (popup_shown && popup_shown()) return;
  if (f_.CaptionGoodBye.Visible()) f_.CaptionGoodBye.set_Visible(false);
  f_.platform.screen.show_cursor(true);
  for (osd::Caption& k : f_.LblWordCar) k.set_Visible(true);
  // With 800 by 600, which is also the fallback when a setting is not positive, the screen is
  // 12000 by 9000 units. The frame is centred in that and then raised by 750 units.
  const int width = f_.settings.sWidth > 0 ? f_.settings.sWidth : 800;
  const int height = f_.settings.sHigh > 0 ? f_.settings.sHigh : 600;
  f_.Frame1.left = (width * kTwips - f_.Frame1.width) / 2;
  f_.Frame1.top = (height * kTwips - f_.Frame1.height) / 2 - kRaisePx * kTwips;
  f_.Frame1.set_Visible(true);
  f_.TmrLabelSong.set_Enabled(false);
  f_.LblTitle.set_Caption("");
}

void Keypad::close() {
  // MouseParkY changes only for these three widths; any other width keeps its previous value.
  switch (f_.settings.sWidth) {
    case 640: f_.MouseParkY = 481; break;
    case 800: f_.MouseParkY = 601; break;
    case 1024: f_.MouseParkY = 769; break;
    default: break;
  }
  f_.platform.screen.show_cursor(false);
  f_.Frame1.set_Visible(false);
  f_.TmrLabelSong.set_Enabled(false);
  f_.Timer2keycode.set_Enabled(true);
}

void Keypad::LblWordCar_Click(std::size_t index) {
  if (index >= kKeys) return;
  f_.platform.screen.show_cursor(true);
  if (index <= 9) {
    // Unlike the digit keys: no click sound, and an open menu stays open.
    f_.LblTitle.set_Caption(std::string(1, static_cast<char>('0' + index)));
    entry_.xKeycode();
  } else if (index == kClose) {
    close();
    return;  // the cursor stays hidden
  } else if (const auto op = kKeyOperations[index]) {
    ops_.call(*op);
  }
}

bool Keypad::click_at(int x, int y) {
  if (!f_.Frame1.Visible()) return false;
  // Converts the click to form units relative to the frame, e.g. x 100 with Frame1.left 3000 gives
  // 1500 - 3000 = -1500, left of every key.
  const int tx = x * kTwips - f_.Frame1.left, ty = y * kTwips - f_.Frame1.top;
  for (std::size_t i = 0; i < kKeys && i < f_.LblWordCar.size(); ++i) {
    const osd::Caption& k = f_.LblWordCar(i);
    if (!k.Visible()) continue;
    // Bounds are half-open, and the first visible key in index order that contains the point wins;
    // a key without a Click handler still takes the click.
    if (tx >= k.Left() && tx < k.Left() + k.Width() && ty >= k.Top() && ty < k.Top() + k.Height()) {
      if (k.Click) k.Click();
      return true;
    }
  }
  return false;
}

}  // namespace vocari::input
