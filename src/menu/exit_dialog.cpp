/*
 * Holds the three choice captions of the exit dialog. They are built and styled once, centred as a
 * row each time the dialog is shown, recoloured for the highlight, hit-tested for clicks and added
 * to the frame. The captions store positions in twips, and kTwips converts to and from logical
 * pixels. Choose only runs the chosen action; showing and hiding are left to the callers.
 */
#include "menu/exit_dialog.h"

#include "app/form1.h"

namespace vocari::menu {
namespace {

constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kTwips = osd::kTwipsPerPixel;
constexpr int kGap = 40;  // pixels between the captions

}  // namespace

ExitDialog::ExitDialog(Form1& form)
    : Caption1{osd::Caption("Caption1(0)", "取消"), osd::Caption("Caption1(1)", "桌面"),
               osd::Caption("Caption1(2)", "關機")},
      f_(form) {
  for (osd::Caption& c : Caption1) {
    c.set_Font("標楷體", 48, true);
    c.set_Borders(7);
    c.set_Transparent(true);  // the dialog's blue is its see-through colour: only the captions show
    c.set_CaptionOUTColor(kWhite);
    c.set_AutoSize(true);
  }
}

void ExitDialog::place() {
  // Falls back to 800×600 when the settings hold no positive screen size.
  const int screen_w = f_.settings.sWidth > 0 ? f_.settings.sWidth : 800;
  const int screen_h = f_.settings.sHigh > 0 ? f_.settings.sHigh : 600;
  int total = 0, height = 0;
  for (const osd::Caption& c : Caption1) {
    total += c.Width() / kTwips;
    height = std::max(height, c.Height() / kTwips);
  }
  // Two gaps for three captions. Example: widths of 200, 150 and 200 pixels on an 800-wide screen
  // give a total of 630 and a first left edge of 85.
  total += 2 * kGap;
  int x = (screen_w - total) / 2;
  const int y = (screen_h - height) / 2;
  for (osd::Caption& c : Caption1) {
    // Positions go back to the caption in twips; x itself stays in pixels.
    c.move(x * kTwips, y * kTwips);
    x += c.Width() / kTwips + kGap;
  }
}

void ExitDialog::Show() {
  place();
  // The highlight resets to the first choice on every show.
  ShowChoice(0);
  for (osd::Caption& c : Caption1) c.set_Visible(true);
  visible_ = true;
}

void ExitDialog::Hide() {
  for (osd::Caption& c : Caption1) c.set_Visible(false);
  visible_ = false;
}

void ExitDialog::ShowChoice(int choice) {
  // A choice outside 0..2 leaves all three captions black.
  for (int i = 0; i < 3; ++i) Caption1[static_cast<std::size_t>(i)].set_CaptionINColor(i == choice ? kYellow : kBlack);
}

void ExitDialog::Choose(int choice) {
  last_choice = choice;
  switch (choice) {
    case 1: f_.bye(); break;
    case 2: f_.exit_procedure.Shutdown(); break;
    default: break;  // 取消: only the dialog closes
  }
}

int ExitDialog::choice_at(int x, int y) const {
  if (!visible_) return -1;
  for (int i = 0; i < 3; ++i) {
    const osd::Caption& c = Caption1[static_cast<std::size_t>(i)];
    const int left = c.Left() / kTwips, top = c.Top() / kTwips;
    // The bounds are half-open in pixels, and the first caption in index order that contains the
    // point wins.
    if (x >= left && x < left + c.Width() / kTwips && y >= top && y < top + c.Height() / kTwips) return i;
  }
  return -1;
}

void ExitDialog::compose(DrawList& frame) const {
  if (!visible_) return;
  for (const osd::Caption& c : Caption1) frame.captions.push_back(c.draw());
}

}  // namespace vocari::menu
