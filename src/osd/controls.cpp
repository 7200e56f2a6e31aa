/*
 * Builds the main window's caption controls with their design fonts, colours and places, and
 * offers walks over them. The constructor styles each caption, using menu_item for menu entries
 * and highlight for the opaque bars drawn under the current entry. It then styles the keypad keys
 * and calls place_keypad, which sets each key's grid position and sizes Frame1 to fit the keys.
 * all_captions fixes one back-to-front order, and for_each_visible, set_measurer and find all
 * reuse it. Keypad keys are handled separately because their places are relative to Frame1, and
 * overlay windows are walked last so their captions come out on top.
 */
#include "osd/controls.h"

namespace vocari::osd {

namespace {
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kYellow = 65535;
constexpr std::uint32_t kWhite = 16777215;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kBlue = 16711680;
constexpr std::uint32_t kHighlight = 12648447;
// Every pixel value in this file is multiplied by kPx to give twips, the unit that move, set_Width
// and set_Height take here.
constexpr int kPx = kTwipsPerPixel;

// Design look of a menu item: large bold Kai letters, blue inside, white outline.
void menu_item(Caption& c, double size = 20) {
  c.set_Font("標楷體", size, true);
  c.set_CaptionINColor(kBlue);
  c.set_CaptionOUTColor(kWhite);
  // AutoSize lets each item's width follow its text, so a later font change by the layout step
  // also resizes the item.
  c.set_AutoSize(true);
  c.set_Visible(false);
}

// A panel's highlight: an empty opaque bar the current item is drawn over.
void highlight(Caption& c, int width_px, int height_px) {
  // The bar is made opaque with its own back colour and no shadow, so it paints as a plain filled
  // rectangle; for example, highlight(imgselect, 150, 40) gives a 150 by 40 pixel bar.
  c.set_Transparent(false);
  c.set_BackColor(kHighlight);
  c.set_CaptionShadowed(false);
  c.set_Width(width_px * kPx);
  c.set_Height(height_px * kPx);
  c.set_Visible(false);
}

// Keypad grid: (index, row, column), rows and columns from 0; column 6 is the right edge.
struct KeyPlace {
  int index, row, column;
};
// Each LblWordCar index from 0 to 23 appears exactly once, so every one of the 24 keys gets a
// place; column 5 is used only in row 0, and rows 1 to 3 leave gaps there.
constexpr KeyPlace kKeypad[] = {
    {1, 0, 0},  {2, 0, 1},  {3, 0, 2},  {0, 0, 3},  {12, 0, 4}, {13, 0, 5}, {18, 0, 6}, {4, 1, 0},
    {5, 1, 1},  {6, 1, 2},  {19, 1, 3}, {20, 1, 4}, {21, 1, 6}, {7, 2, 0},  {8, 2, 1},  {9, 2, 2},
    {15, 2, 3}, {14, 2, 4}, {16, 2, 6}, {17, 3, 0}, {22, 3, 1}, {23, 3, 2}, {11, 3, 3}, {10, 3, 6},
};
// Key width, key height and the gap between keys, all in pixels.
constexpr int kKeyW = 84, kKeyH = 56, kKeyGap = 6;

}  // namespace

// Elements are named after the array with their index from 0 and take the texts in list order, so
// LblLang(2) gets the third text.
CaptionArray::CaptionArray(const std::string& name, std::initializer_list<const char*> texts) {
  int i = 0;
  for (const char* t : texts) items_.emplace_back(name + "(" + std::to_string(i++) + ")", t);
}

// Builds `count` elements with empty texts, which other code fills in later.
CaptionArray::CaptionArray(const std::string& name, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) items_.emplace_back(name + "(" + std::to_string(i) + ")", "");
}

FormControls::FormControls() {
  LblTitle.set_Font("標楷體", 27.75, true);
  LblTitle.set_CaptionINColor(kRed);
  LblTitle.set_CaptionOUTColor(kYellow);
  LblTitle.set_AutoSize(true);

  LblTitle2.set_Font("標楷體", 36, true);
  LblTitle2.set_CaptionINColor(kRed);
  LblTitle2.set_Gradient(0, kBlack, kWhite);
  LblTitle2.set_AutoSize(true);

  LblTitle3.set_Font("標楷體", 27.75, true);
  LblTitle3.set_CaptionAligmend(1);
  LblTitle3.set_CaptionOUTColor(12648447);
  LblTitle3.set_Gradient(0, 32768, kWhite);
  LblTitle3.set_CaptionShadowed(false);
  LblTitle3.set_AutoSize(true);
  // LblTitle3 is centred (alignment 1) and starts hidden; the layout step recentres it once its
  // font, and so its width, is final.
  LblTitle3.set_Visible(false);

  CaptionGoodBye.set_Font("標楷體", 24, true);
  CaptionGoodBye.set_CaptionINColor(192);
  CaptionGoodBye.set_CaptionOUTColor(kWhite);
  CaptionGoodBye.set_Gradient(0, 12582912, 255);
  CaptionGoodBye.set_AutoSize(true);
  CaptionGoodBye.set_Visible(false);

  CaptionPaPaHand.set_Font("標楷體", 72, true);
  CaptionPaPaHand.set_CaptionINColor(16711680);
  CaptionPaPaHand.set_CaptionOUTColor(kWhite);
  CaptionPaPaHand.set_AutoSize(true);
  CaptionPaPaHand.set_Visible(false);

  CaptionStartWord.set_Font("標楷體", 27.75, true);
  CaptionStartWord.set_CaptionINColor(12583104);
  CaptionStartWord.set_CaptionOUTColor(kWhite);
  CaptionStartWord.set_AutoSize(true);
  CaptionStartWord.set_Visible(false);

  // Menus: hidden until opened; the design places suit a 640x480 screen.
  Caption* top[] = {&lblopt1, &lblopt2, &lblopt3, &lblopt4, &lblopt5, &lblopt6};
  for (int i = 0; i < 6; ++i) {
    menu_item(*top[i]);
    // Item i sits 55 pixels from the left and 88 + 40*i pixels from the top; for example, lblopt3
    // (i = 2) lands at 168, the same value the 640 row in kRows gives.
    top[i]->move(55 * kPx, (88 + 40 * i) * kPx);
  }
  highlight(imgselect, 150, 40);
  for (Caption* t : {&lblTitleMenu, &lblTitleMenu2}) {
    // The titles take the menu look, and the lines that follow override its colours with red
    // letters and a white outline.
    menu_item(*t);
    t->set_CaptionINColor(kRed);
    t->set_CaptionOUTColor(kWhite);
  }
  lblTitleMenu.move(60 * kPx, 60 * kPx);
  lblTitleMenu2.move(480 * kPx, 60 * kPx);
  for (Caption& c : LblLang) menu_item(c);
  highlight(LblLangBack, 90, 40);
  for (Caption& c : LblWord) menu_item(c);
  highlight(LblWord(0), 40, 40);
  // menu_item switched AutoSize on; switching it off again keeps this element at the bar's 40 by
  // 40 size whatever its text.
  LblWord(0).set_AutoSize(false);
  for (Caption& c : CaptionSex) menu_item(c);
  highlight(CaptionSexBack, 90, 40);
  for (Caption& c : LblOnOff) menu_item(c);
  highlight(LblOnOffBack, 90, 40);
  for (Caption& c : CaptionSongNane) menu_item(c);
  menu_item(CaptionLoveMenu);
  for (Caption& c : CaptionLOVE99) menu_item(c);
  highlight(CaptionLOVE99back, 60, 40);

  // Keypad: raised keys with a gradient face, centred text.
  for (Caption& k : LblWordCar) {
    k.set_Font("標楷體", 16, true);
    // Border style 7 has four rings in caption_paint's table, and gradient type 2 paints the key
    // face in horizontal bands from top to bottom.
    k.set_Borders(7);
    k.set_Transparent(false);
    k.set_CaptionAligmend(1);
    k.set_CaptionINColor(kBlack);
    k.set_CaptionOUTColor(kWhite);
    k.set_CaptionShadowed(false);
    k.set_Gradient(2, kWhite, 0xC0C0C0);
    k.set_Width(kKeyW * kPx);
    k.set_Height(kKeyH * kPx);
  }
  // This must come after the size loop, because place_keypad only moves the keys and relies on
  // kKeyW and kKeyH matching their sizes.
  place_keypad();
}

void FormControls::place_keypad() {
  // A key's left edge is (gap + column * (width + gap)) pixels; for example, index 19 at row 1,
  // column 3 goes to left 6 + 3*90 = 276 and top 6 + 1*62 = 68.
  for (const KeyPlace& p : kKeypad)
    LblWordCar(static_cast<std::size_t>(p.index))
        .move((kKeyGap + p.column * (kKeyW + kKeyGap)) * kPx, (kKeyGap + p.row * (kKeyH + kKeyGap)) * kPx);
  // The frame covers 7 columns and 4 rows with a gap on each side: 6 + 7*90 = 636 by 6 + 4*62 =
  // 254 pixels.
  Frame1.width = (kKeyGap + 7 * (kKeyW + kKeyGap)) * kPx;
  Frame1.height = (kKeyGap + 4 * (kKeyH + kKeyGap)) * kPx;
}

std::vector<Caption*> FormControls::all_captions() {
  // Highlight bars and CaptionStartWord come first, so the items listed after them are drawn over
  // them.
  std::vector<Caption*> out = {&CaptionStartWord, &imgselect,    &LblLangBack,      &LblWord(0),
                               &CaptionSexBack,   &LblOnOffBack, &CaptionLOVE99back};
  for (Caption* c : {&lblopt1, &lblopt2, &lblopt3, &lblopt4, &lblopt5, &lblopt6, &lblTitleMenu, &lblTitleMenu2})
    out.push_back(c);
  for (CaptionArray* a : {&LblLang, &CaptionSex, &LblOnOff, &CaptionSongNane, &CaptionLOVE99})
    for (Caption& c : *a) out.push_back(&c);
  // The loop starts at 1 because LblWord(0) is a highlight and already sits near the front of the
  // list.
  for (std::size_t i = 1; i < LblWord.size(); ++i) out.push_back(&LblWord(i));
  for (Caption* c : {&CaptionLoveMenu, &CaptionGoodBye, &CaptionPaPaHand, &LblTitle, &LblTitle3, &LblTitle2})
    out.push_back(c);
  return out;
}

void FormControls::for_each_visible(const std::function<void(const Caption&, int, int)>& fn) {
  for (const Caption* c : all_captions())
    if (c->Visible()) fn(*c, 0, 0);
  // Keys are drawn only while Frame1 is visible, even when a key itself is visible, and they are
  // shifted by the frame's offset.
  if (Frame1.visible)
    for (const Caption& k : LblWordCar)
      if (k.Visible()) fn(k, Frame1.left, Frame1.top);
  // Overlays report places in form twips already, so they get no offset.
  for (const OverlayWindow* w : overlays) w->for_each_visible([&fn](const Caption& c) { fn(c, 0, 0); });
}

void FormControls::set_measurer(const TextMeasurer* m) {
  for (Caption* c : all_captions()) c->set_measurer(m);
  // Keys are not in all_captions, so they need their own pass.
  for (Caption& k : LblWordCar) k.set_measurer(m);
}

const Caption* FormControls::find(const std::string& name) const {
  // all_captions is non-const; find only reads through it and returns the first caption with that
  // name, keypad keys last, or nullptr when no name matches.
  auto* self = const_cast<FormControls*>(this);
  for (Caption* c : self->all_captions())
    if (c->name() == name) return c;
  for (const Caption& k : LblWordCar)
    if (k.name() == name) return &k;
  return nullptr;
}

}  // namespace vocari::osd
