/*
 * Fits the main-window captions to one of three screen widths. TitleWordPostion first applies the
 * title fonts and colours from settings, unless the marquee is running, and then finds the kRows
 * row whose width equals the screen's and hands it to apply. apply moves each caption (kDesign
 * keeps one coordinate), sets fonts to the base size plus the row's offset, centres LblTitle3 and
 * lays the highlight bars over each panel. The order inside apply matters: the bars and the
 * centring read widths of auto-sized captions, and those widths come from the new fonts. A width
 * that is not in the table leaves every place and size unchanged.
 */
#include "osd/layout.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/settings.h"

namespace vocari::osd {
namespace {

constexpr int kPx = kTwipsPerPixel;
// Any coordinate equal to kDesign is skipped by place, so a real place of -1 cannot be expressed.
constexpr int kDesign = -1;  // keep the design value

// One screen width's layout (pixels; font sizes as points added to the base size).
struct Row {
  int width;
  int title[2], title2[2];
  int title3_top, title3_offset;
  int opt_left, opt_top[6];
  int menu_title[2], menu_title2[2];  // kDesign: design place
  // Four columns and two rows, so the eight languages wrap four to a row.
  int lang_left[4], lang_top[2];
  bool lang_back_sized;
  int word_left[10], word_top;
  int word_back_left;
  int sex_left[4], sex_top;
  // Five columns and three rows hold the twelve on/off items; the last row holds only two.
  int onoff_left[5], onoff_top[3];
  int love_menu[2];
  int love_left, love_step, love_top, love_height;
  int love_back_dw, love_back_dh;  // highlight size over item 5
  int start_word[2];
  int park_y;
  // Font offsets from the base size; kNoSize keeps the design size.
  int fs_opt, fs_song, fs_onoff, fs_title, fs_menu_title, fs_title3, fs_panels, fs_love_menu, fs_love99, fs_start_word;
  int papahand;  // points, absolute
};

// kNoSize lies far outside the offsets used in the table, so it cannot clash with a real offset.
constexpr int kNoSize = -1000;

// For example, on the 800 row with a base size of 16, the top menu items become 24 points and
// CaptionPaPaHand 96 points whatever the base.
constexpr Row kRows[] = {
    // clang-format off
    {640, {45, 45}, {45, 45}, 90, -50,
     55, {88, 128, 168, 208, 248, 288},
     {kDesign, kDesign}, {kDesign, kDesign},
     {100, 225, 345, 470}, {130, 220}, false,
     {90, 140, 190, 240, 290, 340, 390, 430, 480, 530}, kDesign, 90,
     {42, 192, 342, 492}, kDesign,
     {80, 185, 290, 395, 500}, {150, 210, 270},
     {60, 90}, 60, 80, 180, kDesign, 0, 0,
     {62, 45}, 485,
     0, 0, 0, kNoSize, kNoSize, kNoSize, kNoSize, kNoSize, kNoSize, kNoSize, 72},
    {800, {95, 55}, {105, 55}, 120, 50,
     80, {120, 170, 220, 270, 320, 370},
     {100, 105}, {620, 105},
     {130, 300, 470, 640}, {170, 270}, true,
     {110, 170, 230, 290, 350, 410, 470, 530, 590, 650}, 190, 110,
     {100, 280, 460, 640}, 180,
     {100, 240, 380, 520, 660}, {180, 240, 300},
     {80, 120}, 100, 100, 240, 52, 2, 0,
     {100, 65}, 605,
     8, 8, 8, 8, 8, kNoSize, 8, 8, 12, 8, 96},
    {1024, {115, 50}, {115, 50}, 125, 130,
     80, {125, 190, 260, 330, 400, 470},
     {150, 150}, {780, 150},
     {160, 360, 560, 760}, {220, 360}, true,
     {150, 230, 310, 390, 470, 550, 630, 710, 790, 870}, 240, 150,
     {140, 340, 540, 740}, 260,
     {100, 280, 460, 640, 820}, {225, 340, 455},
     {120, 170}, 120, 120, 270, kDesign, 0, 2,
     {120, 85}, 770,
     24, 16, 16, 24, 16, 16, 32, 32, 32, 16, 128},
    // clang-format on
};

// Skips leading spaces and accepts a number followed only by spaces, so " 20 " gives 20 while
// "20pt", an empty text or one of only spaces gives nullopt.
std::optional<double> number(const std::string& text) {
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  const auto [p, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || b == e) return std::nullopt;
  for (const char* q = p; q < e; ++q)
    if (*q != ' ') return std::nullopt;
  return v;
}

void color_from(Caption& c, void (Caption::*setter)(std::uint32_t), const std::string& text) {
  // Negative or non-numeric text leaves the colour unchanged; otherwise the value is truncated and
  // cut to its low 24 bits, so "16777471" gives 255.
  if (const auto v = number(text); v && *v >= 0) (c.*setter)(static_cast<std::uint32_t>(*v) & 0xFFFFFF);
}

void place(Caption& c, int left, int top) {
  // Each axis is checked on its own, so a row can fix the top and keep the design left, or the
  // other way round.
  c.move(left == kDesign ? c.Left() : left * kPx, top == kDesign ? c.Top() : top * kPx);
}

void size(Caption& c, std::optional<double> base, int offset) {
  // A missing base or a kNoSize offset leaves the font untouched; otherwise AutoSize is switched
  // on so the caption's size follows the new font.
  if (!base || offset == kNoSize) return;
  c.set_FontSize(*base + offset);
  c.set_AutoSize(true);
}

// A highlight starts on its panel's first item and takes that item's size.
void cover(Caption& back, const Caption& item, int extra_w = 0, int extra_h = 0) {
  // The optional extras are pixels; for example, cover(back, item, 52, 2) makes the bar 52 pixels
  // wider and 2 pixels taller than the item.
  back.move(item.Left(), item.Top());
  back.set_Width(item.Width() + extra_w * kPx);
  back.set_Height(item.Height() + extra_h * kPx);
}

void apply(FormControls& c, const Row& r, std::optional<double> base, int form_width_twips) {
  Caption* top[] = {&c.lblopt1, &c.lblopt2, &c.lblopt3, &c.lblopt4, &c.lblopt5, &c.lblopt6};

  // Places.
  place(c.LblTitle, r.title[0], r.title[1]);
  place(c.LblTitle2, r.title2[0], r.title2[1]);
  for (int i = 0; i < 6; ++i) place(*top[i], r.opt_left, r.opt_top[i]);
  place(c.lblTitleMenu, r.menu_title[0], r.menu_title[1]);
  place(c.lblTitleMenu2, r.menu_title2[0], r.menu_title2[1]);
  // i % 4 picks the column and i / 4 the row, so LblLang(5) goes to column 1 of row 1.
  for (std::size_t i = 0; i < 8; ++i) place(c.LblLang(i), r.lang_left[i % 4], r.lang_top[i / 4]);
  // Elements 1 to 10 use word_left[0..9]; element 0 is the highlight and is placed later, from its
  // items.
  for (std::size_t i = 1; i <= 10; ++i) place(c.LblWord(i), r.word_left[i - 1], r.word_top);
  for (std::size_t i = 0; i < 4; ++i) place(c.CaptionSex(i), r.sex_left[i], r.sex_top);
  // k % 5 picks the column and k / 5 the row, so LblOnOff(11) goes to column 1 of row 2.
  for (std::size_t k = 0; k < 12; ++k) place(c.LblOnOff(k), r.onoff_left[k % 5], r.onoff_top[k / 5]);
  place(c.CaptionLoveMenu, r.love_menu[0], r.love_menu[1]);
  for (std::size_t i = 0; i < 6; ++i)
    place(c.CaptionLOVE99(i), r.love_left + r.love_step * static_cast<int>(i), r.love_top);
  place(c.CaptionStartWord, r.start_word[0], r.start_word[1]);
  c.MouseParkY = static_cast<std::int16_t>(r.park_y);

  // Font sizes. Items are auto-sized, so their widths follow their texts.
  for (Caption* t : top) size(*t, base, r.fs_opt);
  for (Caption& s : c.CaptionSongNane) {
    size(s, base, r.fs_song);
    // Every song row is made bold, even when its size stays at the design value.
    s.set_FontBold(true);
  }
  for (Caption& s : c.LblOnOff) size(s, base, r.fs_onoff);
  size(c.LblTitle, base, r.fs_title);
  size(c.LblTitle2, base, r.fs_title);
  size(c.lblTitleMenu, base, r.fs_menu_title);
  size(c.lblTitleMenu2, base, r.fs_menu_title);
  size(c.LblTitle3, base, r.fs_title3);
  for (Caption& s : c.LblLang) size(s, base, r.fs_panels);
  for (std::size_t i = 1; i <= 10; ++i) size(c.LblWord(i), base, r.fs_panels);
  for (Caption& s : c.CaptionSex) size(s, base, r.fs_panels);
  size(c.CaptionLoveMenu, base, r.fs_love_menu);
  for (Caption& s : c.CaptionLOVE99) {
    size(s, base, r.fs_love99);
    if (r.love_height != kDesign) s.set_Height(r.love_height * kPx);
  }
  size(c.CaptionStartWord, base, r.fs_start_word);
  // This size is absolute and ignores the base setting.
  c.CaptionPaPaHand.set_FontSize(r.papahand);

  // The second line is centred on the window, shifted by the row's offset.
  c.LblTitle3.move(form_width_twips / 2 - c.LblTitle3.Width() / 2 + r.title3_offset * kPx, r.title3_top * kPx);

  // Highlights.
  cover(c.imgselect, c.lblopt1);
  // On the 640 row the bar only moves onto the first language and keeps its design size of 90 by
  // 40 pixels.
  if (r.lang_back_sized)
    cover(c.LblLangBack, c.LblLang(0));
  else
    c.LblLangBack.move(c.LblLang(0).Left(), c.LblLang(0).Top());
  // The word highlight differs per width: on the 1024 row it is as wide as item 10 and as tall as
  // item 1; on the 800 row it copies item 1 and then takes the row's left; on the 640 row it only
  // moves and keeps 40 by 40.
  if (r.width == 1024) {
    c.LblWord(0).move(r.word_back_left * kPx, c.LblWord(1).Top());
    c.LblWord(0).set_Width(c.LblWord(10).Width());
    c.LblWord(0).set_Height(c.LblWord(1).Height());
  } else if (r.width == 800) {
    cover(c.LblWord(0), c.LblWord(1));
    c.LblWord(0).set_Left(r.word_back_left * kPx);
  } else {
    c.LblWord(0).move(r.word_back_left * kPx, c.LblWord(1).Top());
  }
  if (r.width == 1024)
    cover(c.CaptionSexBack, c.CaptionSex(0));
  else
    c.CaptionSexBack.move(c.CaptionSex(0).Left(), c.CaptionSex(0).Top());
  cover(c.LblOnOffBack, c.LblOnOff(0));
  // On the 640 row the bar keeps its design size; the other rows size it from item 5 plus the
  // row's extras, for example +52 by +2 pixels at 800.
  if (r.width == 640) {
    c.CaptionLOVE99back.move(c.CaptionLOVE99(0).Left(), c.CaptionLOVE99(0).Top());
  } else {
    c.CaptionLOVE99back.move(c.CaptionLOVE99(0).Left(), c.CaptionLOVE99(0).Top());
    c.CaptionLOVE99back.set_Width(c.CaptionLOVE99(5).Width() + r.love_back_dw * kPx);
    c.CaptionLOVE99back.set_Height(c.CaptionLOVE99(5).Height() + r.love_back_dh * kPx);
  }
}

}  // namespace

void TitleWordPostion(FormControls& c, const settings::Settings& s, int screen_width, bool marquee_running) {
  // The width is stored even when no row matches it.
  c.ScreenPixelWidth = static_cast<std::int16_t>(screen_width);

  if (!marquee_running) {
    // Elements 0 and 5 are the first singer and the first title of the result page.
    for (std::size_t i : {0u, 5u}) {
      c.CaptionSongNane(i).set_CaptionINColor(16711680);
      c.CaptionSongNane(i).set_CaptionOUTColor(16777215);
    }
    // An empty font name (no font file configured) keeps the design face.
    if (!s.fntName2.empty()) c.LblTitle.set_FontName(s.fntName2);
    color_from(c.LblTitle, &Caption::set_CaptionINColor, s.fntColor2);
    color_from(c.LblTitle, &Caption::set_CaptionOUTColor, s.fntColorOut2);
    c.LblTitle.set_FontBold(true);
    color_from(c.LblTitle2, &Caption::set_CaptionINColor, s.fntColor);
    color_from(c.LblTitle2, &Caption::set_CaptionOUTColor, s.fntColorOut);
    c.LblTitle2.set_FontBold(true);
    // Only a number above 0 and below 400 replaces LblTitle2's design size.
    if (const auto big = number(s.fntNameBig); big && *big > 0 && *big < 400)
      c.LblTitle2.set_FontSize(static_cast<double>(*big));
  }

  for (const Row& r : kRows) {
    // The widths in kRows are distinct, so apply runs at most once.
    if (r.width != screen_width) continue;
    // A base size that is not a number leaves every font at its design size; the places
    // still follow the screen.
    std::optional<double> base;
    // Parsed the same way as fntNameBig, so a value of 0, 400 or non-numeric text leaves base
    // empty.
    if (const auto b = number(s.fntNameBig2); b && *b > 0 && *b < 400) base = static_cast<double>(*b);
    apply(c, r, base, screen_width * kPx);
  }
}

}  // namespace vocari::osd
