/*
 * Builds the About panel from four captions: a filled backing panel with three transparent text
 * lines over it. Show centres them on the configured screen, compose draws them only while the box
 * is shown, and on_click opens the project page from the link line and closes the box.
 */
#include "input/about_box.h"

#include "app/form1.h"

namespace vocari::input {
namespace {
constexpr int kTwips = osd::kTwipsPerPixel;
constexpr int kWidth = 360, kHeight = 170;  // pixels
constexpr std::uint32_t kFace = 0x5A3A1E;   // deep blue panel
constexpr std::uint32_t kLinkColor = 0x00FFFF;

// AutoSize is off so the widths Show sets hold, and the text is transparent so the backing panel
// shows behind it.
void text_line(osd::Caption& c, double size, bool bold, std::uint32_t color) {
  c.set_AutoSize(false);
  c.set_Font("標楷體", size, bold);
  c.set_CaptionAligmend(1);
  c.set_CaptionINColor(color);
  c.set_Transparent(true);
}
}  // namespace

#ifndef VOCARI_VERSION
#define VOCARI_VERSION "unknown"
#endif
// The macro is set at build time; without it the version line reads "unknown".
const char* ProgramVersion() { return VOCARI_VERSION; }

AboutBox::AboutBox(Form1& form)
    : back("AboutBox", ""),
      product("AboutBox.product", "Vocari 點歌機"),
      version("AboutBox.version", std::string("版本 ") + ProgramVersion()),
      link("AboutBox.link", kProjectPage),
      f_(form) {
  back.set_AutoSize(false);
  back.set_Transparent(false);
  back.set_BackColor(kFace);
  back.set_Borders(1);
  text_line(product, 24, true, 0xFFFFFF);
  text_line(version, 14, false, 0xFFFFFF);
  text_line(link, 12, false, kLinkColor);
}

void AboutBox::Show() {
  // A screen size of zero or less falls back to 800×600, and then x = (800 − 360) / 2 = 220 and y
  // = (600 − 170) / 2 = 215.
  const int sw = f_.settings.sWidth > 0 ? f_.settings.sWidth : 800;
  const int sh = f_.settings.sHigh > 0 ? f_.settings.sHigh : 600;
  const int x = (sw - kWidth) / 2, y = (sh - kHeight) / 2;
  auto place = [](osd::Caption& c, int left, int top, int w, int h) {
    c.move(left * kTwips, top * kTwips);
    c.set_Width(w * kTwips);
    c.set_Height(h * kTwips);
  };
  place(back, x, y, kWidth, kHeight);
  place(product, x, y + 20, kWidth, 44);
  place(version, x, y + 72, kWidth, 28);
  place(link, x, y + 118, kWidth, 28);
  visible_ = true;
  for (osd::Caption* c : {&back, &product, &version, &link}) c->set_Visible(true);
}

void AboutBox::Hide() {
  visible_ = false;
  for (osd::Caption* c : {&back, &product, &version, &link}) c->set_Visible(false);
}

bool AboutBox::on_click(int x, int y) {
  if (!visible_) return false;
  // The link's position and size are kept in twips, so dividing by kTwips brings them back to the
  // pixel coordinates the click arrives in.
  const int left = link.Left() / kTwips, top = link.Top() / kTwips;
  if (x >= left && x < left + link.Width() / kTwips && y >= top && y < top + link.Height() / kTwips)
    f_.platform.shell.OpenDocument(kProjectPage);
  Hide();
  return true;
}

void AboutBox::compose(DrawList& frame) const {
  if (!visible_) return;
  for (const osd::Caption* c : {&back, &product, &version, &link}) frame.captions.push_back(c->draw());
}

}  // namespace vocari::input
