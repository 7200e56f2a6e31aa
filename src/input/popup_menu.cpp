/*
 * Draws and runs the right-click popup menu. kEntries is a fixed table in which each entry names
 * its parent (-1 for the top column) and, for items, the operation to run. The constructor builds
 * one caption per entry, indexed like the table, plus a background and a highlight bar for each
 * column. The state is the anchor (x_, y_), the highlighted top entry, the open submenu with its
 * highlighted entry, and whether keys move in the submenu; every change goes through layout, which
 * recomputes rects_ and which captions show. on_mouse and on_key turn input into state changes,
 * activate and Run carry out a choice, and compose hands the visible captions to the frame.
 */
#include "input/popup_menu.h"

#include <algorithm>
#include <exception>

#include "app/form1.h"

namespace vocari::input {
namespace {

using K = PopupEntry::Kind;

// clang-format off
constexpr PopupEntry kEntries[] = {
    {"mnuVocari", "版本簡介", K::Item, Op::mnuVocari_Click, -1},                      // 0
    {"mnuspace0", "-", K::Separator, std::nullopt, -1},
    {"mnuREADME", "操作說明", K::Item, Op::mnuREADME_Click, -1},
    {"mnuspace1", "-", K::Separator, std::nullopt, -1},
    {"mnuUpdate", "線上更新", K::Item, Op::mnuUpdate_Click, -1},
    {"mnuspace2", "-", K::Separator, std::nullopt, -1},
    {"mnuNormalControl", "一般控制", K::Submenu, std::nullopt, -1},                                 // 6
    {"mnuScreenScale", "螢幕比例 Alt_S", K::Item, Op::NextScreenRatio, 6},
    {"mnuPlay", "播放/暫停 F10", K::Item, Op::PausePlay, 6},
    {"mnuNext", "下首(刪歌)  D", K::Item, Op::KeyDelSong, 6},
    {"mnuspace3", "-", K::Separator, std::nullopt, -1},
    {"mnuCloseUP", "開關切換", K::Submenu, std::nullopt, -1},                                       // 11
    {"mnuAutoSong", "自動接唱 Ctrl_U", K::Item, Op::MICSong, 11},
    {"mnuNoSong", "音量平衡 Ctrl_S", K::Item, Op::SoundOK, 11},
    {"mnuRecordSound", "錄製歌聲 Ctrl_K", K::Item, Op::RecordSound, 11},
    {"mnuChangeSong", "伴唱原唱 F1", K::Item, Op::ChangeSong, 11},
    {"mnuRepeatPlay", "重唱一次 F2", K::Item, Op::RepeatSong, 11},
    {"mnuRndOnOFF", "隨機播放 A", K::Item, Op::RndSong, 11},
    {"mnuSlow", "反覆練唱 F3", K::Item, Op::Slow, 11},
    {"mnuKeySound", "按鍵聲響 S", K::Item, Op::SoundKey, 11},
    {"mnuLockSong", "鎖定模式 X", K::Item, Op::ChangeF1, 11},
    {"mnuChangeMDBLeftRight", "聲道互換 Ctrl_Z", K::Item, Op::ChangeSongMDB, 11},
    {"mnuspace4", "-", K::Separator, std::nullopt, -1},
    {"mnuchangeSound", "音量大小 ", K::Submenu, std::nullopt, -1},                                  // 23
    {"munVolumeAdd", "大聲 +", K::Item, Op::VolumeUp, 23},
    {"mnuVolumeSub", "小聲 -", K::Item, Op::VolumeDown, 23},
    {"mnuMute", "靜音 *", K::Item, Op::VolumeMute, 23},
    {"mnuspace5", "-", K::Separator, std::nullopt, -1},
    {"mnuPitchControl", "聲調控制", K::Submenu, std::nullopt, -1},                                  // 28
    {"mnuPitchAdd", "升調 F5", K::Item, Op::KeyUp, 28},
    {"mnuPitchSub", "降調 F6", K::Item, Op::KeyDown, 28},
    {"mnuPitchNormal", "正調 F7", K::Item, Op::KeyNormal, 28},
    {"mnuBoyPitch", "男調 Ctrl_M", K::Item, Op::BoyKey, 28},
    {"mnuGirlPitch", "女調 Ctrl_W", K::Item, Op::GirlKey, 28},
    {"mnuBoyGril", "男調女調 End", K::Item, Op::TuneBoyGirl, 28},
    {"mnuspace6", "-", K::Separator, std::nullopt, -1},
    {"mnuspeed", "速度調整", K::Submenu, std::nullopt, -1},                                         // 36
    {"mnuFastPlay", "快速播放 F11", K::Item, Op::FastSpeed, 36},
    {"mnuSlowPlay", "慢速播放 F9", K::Item, Op::SlowSpeed, 36},
    {"mnuNormalPlay", "正常速度 F10", K::Item, Op::NormalSpeed, 36},
    {"mnuspace7", "-", K::Separator, std::nullopt, -1},
    {"mnuSpeacil", "特殊音效", K::Submenu, std::nullopt, -1},                                       // 41
    {"mnu3DFiHi", "3D立體聲 F4", K::Item, Op::HIFI3DOn, 41},
    {"mnuTrueBass", "超低重音 F8", K::Item, Op::TrueBass, 41},
    {"mnuEcho", "迴音開關 Home", K::Item, Op::ChangeEcho, 41},
    {"mnuAmp", "擴大歌聲 Alt_F11", K::Item, Op::ToggleVolume, 41},
    {"mnuMp3", "消除人聲 Alt_M", K::Item, Op::Mp3Song, 41},
    {"mnuspace8", "-", K::Separator, std::nullopt, -1},
    {"mnuExit", "回到桌面", K::Item, Op::mnuExit_Click, -1},
};
// clang-format on

constexpr int kTwips = osd::kTwipsPerPixel;
// Sizes are in logical pixels. The top column holds ten items or submenus and nine separators, so
// its height is 2 + 10 × 24 + 9 × 9 = 323.
constexpr int kItemHeight = 24;  // pixels
constexpr int kSeparatorHeight = 9;
constexpr int kWidth = 190;
constexpr int kSubWidth = 210;
constexpr int kTextIndent = 14;
constexpr double kFontSize = 12;
constexpr std::uint32_t kFace = 0xC8D0D4;     // menu face (light grey)
constexpr std::uint32_t kBar = 0x6A240A;      // highlight bar (dark blue)
constexpr std::uint32_t kRule = 0x808080;     // separator line
constexpr std::uint32_t kText = 0x000000;     // item text
constexpr std::uint32_t kHotText = 0xFFFFFF;  // highlighted item text
// Error number the log shows for a failing menu item ("Invalid procedure call").
constexpr int kItemFailed = 5;

// Sets the shared look of a caption and hides it; layout shows captions as needed.
void plain(osd::Caption& c, std::uint32_t back, bool transparent) {
  c.set_AutoSize(false);
  c.set_Font("新細明體", kFontSize, false);
  c.set_CaptionOutlined(false);
  c.set_CaptionShadowed(false);
  c.set_Transparent(transparent);
  c.set_BackColor(back);
  c.set_CaptionINColor(kText);
  c.set_Visible(false);
}

// Converts a pixel rectangle to form units by kTwipsPerPixel, the unit that Caption positions use.
void place(osd::Caption& c, const Rect& r) {
  c.move(r.x * kTwips, r.y * kTwips);
  c.set_Width(r.w * kTwips);
  c.set_Height(r.h * kTwips);
}

// Half-open on the right and bottom edges, so two neighbouring rectangles never both contain a
// point.
bool inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

}  // namespace

std::span<const PopupEntry> popup_entries() { return kEntries; }

PopupMenu::PopupMenu(Form1& form, Operations& operations)
    : f_(form),
      ops_(operations),
      back_("mnuPopup", ""),
      sub_back_("mnuPopup.sub", ""),
      bar_("mnuPopup.bar", ""),
      sub_bar_("mnuPopup.subbar", "") {
  // captions_ is indexed by entry number, matching kEntries and rects_.
  captions_.reserve(std::size(kEntries));
  for (const PopupEntry& e : kEntries) {
    const bool rule = e.kind == K::Separator;
    captions_.emplace_back("mnuPopup." + std::string(e.name), rule ? "" : std::string(e.caption));
    // Separators get no text and an opaque rule-coloured background, later placed as a one-pixel
    // line; item texts are transparent over the column background.
    plain(captions_.back(), rule ? kRule : kFace, !rule);
  }
  plain(back_, kFace, false);
  plain(sub_back_, kFace, false);
  plain(bar_, kBar, false);
  plain(sub_bar_, kBar, false);
  back_.set_Borders(1);
  sub_back_.set_Borders(1);
  // One rectangle per entry, all empty until layout places the open columns.
  rects_.resize(std::size(kEntries));
}

// Table order, so each column shows its entries as listed; -1 gives the top column.
std::vector<int> PopupMenu::children(int parent) const {
  std::vector<int> v;
  for (int i = 0; i < static_cast<int>(std::size(kEntries)); ++i)
    if (kEntries[i].parent == parent) v.push_back(i);
  return v;
}

void PopupMenu::Popup(int x, int y) {
  visible_ = true;
  x_ = x;
  y_ = y;
  // Opens with nothing highlighted and no submenu open.
  hover_ = sub_ = sub_hover_ = -1;
  in_sub_ = false;
  layout();
}

void PopupMenu::Hide() {
  // Hiding a hidden menu changes nothing; otherwise layout hides every caption and clears the
  // rectangles.
  if (!visible_) return;
  visible_ = false;
  layout();
}

void PopupMenu::closed() {
  Hide();
  // Releases any cursor clip, such as the one Picture1_MouseUp sets, and shows the pointer.
  f_.platform.screen.clip_cursor(nullptr);
  f_.platform.screen.show_cursor(true);
}

Rect PopupMenu::entry_rect(std::size_t entry) const { return entry < rects_.size() ? rects_[entry] : Rect{}; }

void PopupMenu::layout() {
  const int sw = f_.settings.sWidth > 0 ? f_.settings.sWidth : 800;
  const int sh = f_.settings.sHigh > 0 ? f_.settings.sHigh : 600;
  // Clearing first means entry_rect and entry_at see only the columns open now; a hidden menu
  // returns with everything empty.
  std::fill(rects_.begin(), rects_.end(), Rect{});
  for (osd::Caption* c : {&back_, &sub_back_, &bar_, &sub_bar_}) c->set_Visible(false);
  for (osd::Caption& c : captions_) c.set_Visible(false);
  top_area_ = sub_area_ = {};
  if (!visible_) return;

  // One column of entries from (x, y); kept on the screen, opening upwards when there is no
  // room below, as a menu at the bottom edge does.
  auto column = [&](const std::vector<int>& entries, int x, int y, int width, bool flip) {
    // The 2 covers the one-pixel border above and below the entries.
    int height = 2;
    for (int e : entries) height += kEntries[e].kind == K::Separator ? kSeparatorHeight : kItemHeight;
    // The column never starts left of 0 or ends past the right edge, and a column wider than the
    // screen starts at 0.
    x = std::clamp(x, 0, std::max(0, sw - width));
    // Example with a 600-pixel screen and the 323-pixel top column: opened at y 500 it would end
    // at 823, so it flips to 177. A submenu never flips and is pushed up to 600 minus its height
    // instead. The top column also falls back to this when there is no room above.
    if (y + height > sh) y = flip && y - height >= 0 ? y - height : std::max(0, sh - height);
    int top = y + 1;
    for (int e : entries) {
      const int h = kEntries[e].kind == K::Separator ? kSeparatorHeight : kItemHeight;
      // Each entry's rectangle sits inside the border, one pixel in on each side.
      rects_[static_cast<std::size_t>(e)] = {x + 1, top, width - 2, h};
      top += h;
    }
    return Rect{x, y, width, height};
  };
  auto show_column = [&](const std::vector<int>& entries, const Rect& area, osd::Caption& back, osd::Caption& bar,
                         int hot) {
    place(back, area);
    back.set_Visible(true);
    // No bar is shown over a separator, and a hot value of -1 shows none.
    if (hot >= 0 && kEntries[hot].kind != K::Separator) {
      place(bar, rects_[static_cast<std::size_t>(hot)]);
      bar.set_Visible(true);
    }
    for (int e : entries) {
      osd::Caption& c = captions_[static_cast<std::size_t>(e)];
      const Rect r = rects_[static_cast<std::size_t>(e)];
      if (kEntries[e].kind == K::Separator) {
        // A separator becomes a one-pixel line across the middle of its slot, two pixels in from
        // each side.
        place(c, {r.x + 2, r.y + r.h / 2, r.w - 4, 1});
      } else {
        place(c, {r.x + kTextIndent, r.y + 3, r.w - kTextIndent, r.h - 3});
        // The colour is set on every layout, so a previously highlighted entry returns to plain
        // text.
        c.set_CaptionINColor(e == hot ? kHotText : kText);
      }
      c.set_Visible(true);
    }
  };

  const std::vector<int> top = children(-1);
  top_area_ = column(top, x_, y_, kWidth, true);
  show_column(top, top_area_, back_, bar_, hover_);
  if (sub_ >= 0) {
    const std::vector<int> sub = children(sub_);
    const Rect header = rects_[static_cast<std::size_t>(sub_)];
    // The submenu overlaps the top column's right border by 2 pixels; when it would pass the right
    // edge it opens on the left instead. With x_ at 0 it starts at 188 and reaches 398.
    int sx = top_area_.x + top_area_.w - 2;
    if (sx + kSubWidth > sw) sx = std::max(0, top_area_.x - kSubWidth + 2);
    // The column starts one pixel above the header's rectangle, so after its border the first
    // child lines up with the header.
    sub_area_ = column(sub, sx, header.y - 1, kSubWidth, false);
    show_column(sub, sub_area_, sub_back_, sub_bar_, sub_hover_);
  }
}

int PopupMenu::entry_at(int x, int y) const {
  // Returns -1 for a hidden menu or a point on no laid-out entry; otherwise the first entry in
  // table order that contains the point.
  if (!visible_) return -1;
  for (std::size_t i = 0; i < rects_.size(); ++i)
    if (rects_[i].w > 0 && inside(rects_[i], x, y)) return static_cast<int>(i);
  return -1;
}

void PopupMenu::Form_MouseUp(int x, int y) {
  if (f_.CaptionGoodBye.Visible()) f_.CaptionGoodBye.set_Visible(false);
  Screen& screen = f_.platform.screen;
  screen.clip_cursor(nullptr);
  screen.show_cursor(true);
  Popup(x, y);
}

void PopupMenu::Picture1_MouseUp() {
  if (f_.CaptionGoodBye.Visible()) f_.CaptionGoodBye.set_Visible(false);
  Screen& screen = f_.platform.screen;
  screen.clip_cursor(nullptr);
  switch (f_.settings.sWidth) {
    // MouseParkY changes only for these three widths; other widths keep the value it had.
    case 640: f_.MouseParkY = 478; break;
    case 800: f_.MouseParkY = 598; break;
    case 1024: f_.MouseParkY = 766; break;
    default: break;
  }
  // The pointer waits at the left edge, kept inside the video while the menu is open; the
  // menu opens where the pointer now is.
  screen.warp_cursor(0, f_.MouseParkY);
  const Rect video = f_.Picture1;
  // The clip holds until closed releases it.
  screen.clip_cursor(&video);
  screen.show_cursor(true);
  Popup(0, f_.MouseParkY);
}

bool PopupMenu::on_mouse(const InputEvent& e) {
  if (!visible_) return false;
  const int at = entry_at(e.x, e.y);
  switch (e.type) {
    case InputEvent::Type::MouseMove:
      // Moving over no entry keeps the current highlights and still returns true.
      if (at < 0) return true;
      if (kEntries[at].parent < 0) {
        hover_ = at;
        in_sub_ = false;
        if (kEntries[at].kind == K::Submenu) {
          // Moving within the same submenu header keeps the submenu's highlight; reaching another
          // header clears it.
          if (sub_ != at) sub_hover_ = -1;
          sub_ = at;
        } else {
          // A plain top item or a separator closes the submenu.
          sub_ = sub_hover_ = -1;
        }
      } else {
        sub_hover_ = at;
        in_sub_ = true;
      }
      layout();
      return true;
    case InputEvent::Type::Click:
    case InputEvent::Type::DblClick:
      if (at < 0) {
        closed();  // a click outside closes the menu and does nothing else
        return true;
      }
      activate(at);
      return true;
    case InputEvent::Type::RightClick: closed(); return false;  // it opens the menu afresh where it was released
    // While the menu shows, any other mouse event returns true.
    default: return true;
  }
}

void PopupMenu::activate(int entry) {
  if (entry < 0) return;
  switch (kEntries[entry].kind) {
    case K::Separator: return;
    case K::Submenu: {
      hover_ = sub_ = entry;
      const std::vector<int> items = children(entry);
      // Opening by click, Enter or Right highlights the first child so keys can move on from
      // there.
      sub_hover_ = items.empty() ? -1 : items.front();
      in_sub_ = true;
      layout();
      return;
    }
    case K::Item: Run(static_cast<std::size_t>(entry)); return;
  }
}

void PopupMenu::move(int step) {
  const std::vector<int> list = in_sub_ ? children(sub_) : children(-1);
  if (list.empty()) return;
  const int current = in_sub_ ? sub_hover_ : hover_;
  const int n = static_cast<int>(list.size());
  // A current value not in the list, such as -1, gives pos n; the next line turns that into a
  // start just before the first entry or just after the last.
  int pos = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
  if (pos >= n) pos = step > 0 ? -1 : n;
  for (int tries = 0; tries < n; ++tries) {
    // Wraps in both directions and skips separators, trying at most n positions. In the top column
    // with nothing highlighted, Down gives entry 0 and Up gives entry 48; Down from entry 0 skips
    // separator 1 and lands on entry 2.
    pos = ((pos + step) % n + n) % n;
    if (kEntries[list[static_cast<std::size_t>(pos)]].kind != K::Separator) break;
  }
  const int next = list[static_cast<std::size_t>(pos)];
  if (in_sub_) {
    sub_hover_ = next;
  } else {
    hover_ = next;
    // Moving in the top column closes any open submenu.
    sub_ = sub_hover_ = -1;
  }
  layout();
}

bool PopupMenu::on_key(int vk) {
  if (!visible_) return false;
  constexpr int kUp = 0x26, kDown = 0x28, kLeft = 0x25, kRight = 0x27, kEnter = 0x0D, kEsc = 0x1B;
  switch (vk) {
    case kUp: move(-1); return true;
    case kDown: move(+1); return true;
    case kRight:
      // Right opens only a highlighted top-level submenu; inside a submenu it does nothing.
      if (!in_sub_ && hover_ >= 0 && kEntries[hover_].kind == K::Submenu) activate(hover_);
      return true;
    case kLeft:
    case kEsc:
      // Left and Esc close an open submenu first; at the top level Esc closes the menu and Left
      // does nothing.
      if (in_sub_ || sub_ >= 0) {
        in_sub_ = false;
        sub_ = sub_hover_ = -1;
        layout();
      } else if (vk == kEsc) {
        closed();
      }
      return true;
    // With nothing highlighted, activate gets -1 and returns.
    case kEnter: activate(in_sub_ ? sub_hover_ : hover_); return true;
    default:
      closed();  // any other key closes the menu and goes on as a key
      return false;
  }
}

void PopupMenu::Run(std::size_t entry) {
  // Separators and submenu headers have no operation and are ignored.
  if (entry >= std::size(kEntries) || !kEntries[entry].op) return;
  // Closing first means the operation runs with the menu hidden and the pointer free.
  closed();
  try {
    ops_.call(*kEntries[entry].op);
  } catch (const std::exception& e) {
    f_.errors.raise(kItemFailed, e.what());
    f_.LogError(kEntries[entry].name);
  }
}

void PopupMenu::compose(DrawList& frame) const {
  if (!visible_) return;
  // Only visible captions are added, so a hidden bar leaves no highlight.
  auto add = [&](const osd::Caption& c) {
    if (c.Visible()) frame.captions.push_back(c.draw());
  };
  // The order sets stacking: background, then bar, then texts, with the submenu layer after the
  // top column so it covers the overlap.
  add(back_);
  add(bar_);
  for (int e : children(-1)) add(captions_[static_cast<std::size_t>(e)]);
  if (sub_ < 0) return;
  add(sub_back_);
  add(sub_bar_);
  for (int e : children(sub_)) add(captions_[static_cast<std::size_t>(e)]);
}

}  // namespace vocari::input
