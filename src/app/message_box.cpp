/*
 * Shows modal message boxes drawn into the frame. MsgBox pushes a box on a stack and pumps the
 * event loop until that box is answered by a key, a click on OK, an auto-close or its own timeout;
 * nested boxes stack, and only the top one is drawn or answered. history_ keeps every box ever
 * shown with how it ended.
 */
#include "app/message_box.h"

#include <algorithm>

#include "runtime/event_loop.h"
#include "runtime/timer.h"

namespace vocari {
namespace {
constexpr int kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20;
constexpr int px(int twips) { return twips / osd::kTwipsPerPixel; }
}  // namespace

void MessageBoxHost::set_measurer(const TextMeasurer* m) {
  for (osd::Caption* c : {&panel_, &title_, &text_, &ok_}) c->set_measurer(m);
}

MessageBoxHost::MessageBoxHost(EventLoop& loop) : loop_(loop) {
  panel_.set_Transparent(false);
  panel_.set_BackColor(0xC0C0C0);
  panel_.set_Borders(7);
  title_.set_Font("標楷體", 16, true);
  title_.set_CaptionINColor(0xFFFFFF);
  title_.set_CaptionOUTColor(0x800000);
  title_.set_AutoSize(true);
  text_.set_Font("標楷體", 18, true);
  text_.set_CaptionINColor(0);
  text_.set_CaptionOUTColor(0xFFFFFF);
  text_.set_AutoSize(true);
  ok_.set_Font("標楷體", 16, true);
  ok_.set_Borders(7);
  ok_.set_CaptionINColor(0);
  ok_.set_CaptionOUTColor(0xFFFFFF);
  ok_.set_AutoSize(true);
}

void MessageBoxHost::MsgBox(std::string_view text, BoxIcon icon, std::string_view title) {
  history_.push_back({std::string(title), std::string(text), ""});
  // record indexes history_, so answer can note how the box ended even after later boxes are
  // logged.
  open_.push_back({std::string(title), std::string(text), icon, history_.size() - 1});
  const size_t depth = open_.size();

  // Fires once after kAutoAnswerMs and answers only if this box is still on top; if a nested box
  // is open at that moment, this one waits for a real answer.
  Timer auto_answer(loop_, "MsgBoxAutoAnswer", kAutoAnswerMs, true);
  auto_answer.on_tick([&] {
    auto_answer.set_Enabled(false);
    if (open_.size() == depth) answer("timeout");
  });
  loop_.run_until([&] { return open_.size() < depth; });
  // A stop request (process exit) leaves the box behind; drop it with the frame.
  if (open_.size() >= depth) open_.resize(depth - 1);
}

bool MessageBoxHost::answer(const char* how) {
  if (open_.empty()) return false;
  history_[open_.back().record].answered_by = how;
  open_.pop_back();
  return true;
}

bool MessageBoxHost::answer_if_titled(std::string_view title) {
  if (open_.empty() || open_.back().title != title) return false;
  return answer("auto-close");
}

void MessageBoxHost::on_key(int vk) {
  // Enter, Space and Escape all answer; other keys are ignored while a box is open.
  if (vk == kVkReturn || vk == kVkSpace || vk == kVkEscape) answer("key");
}

void MessageBoxHost::on_click(int x, int y) {
  if (open_.empty()) return;
  // ok_rect_ comes from the last draw, in logical pixels, half-open on the right and bottom edges.
  if (x >= ok_rect_.x && x < ok_rect_.x + ok_rect_.w && y >= ok_rect_.y && y < ok_rect_.y + ok_rect_.h) answer("click");
}

void MessageBoxHost::draw(DrawList& frame) {
  if (open_.empty()) return;
  const Box& box = open_.back();
  title_.set_Caption(box.title);
  // Long texts (error descriptions) are laid out on one line each; the box grows to fit.
  text_.set_Caption(box.text);
  const int pad = 20;
  // The widest caption plus two pads, capped 20 pixels under the frame width: a 900-pixel text in
  // an 800-wide frame gives min(780, 940) = 780.
  const int w =
      std::min(frame.logical_width - 20, std::max({px(title_.Width()), px(text_.Width()), px(ok_.Width())}) + 2 * pad);
  const int h = px(title_.Height()) + px(text_.Height()) + px(ok_.Height()) + 4 * pad;
  const int x = (frame.logical_width - w) / 2;
  const int y = (frame.logical_height - h) / 2;
  panel_.set_Width(w * osd::kTwipsPerPixel);
  panel_.set_Height(h * osd::kTwipsPerPixel);
  panel_.move(x * osd::kTwipsPerPixel, y * osd::kTwipsPerPixel);
  title_.move((x + pad) * osd::kTwipsPerPixel, (y + pad / 2) * osd::kTwipsPerPixel);
  const int text_y = y + pad + px(title_.Height());
  text_.move((x + pad) * osd::kTwipsPerPixel, text_y * osd::kTwipsPerPixel);
  const int ok_y = text_y + px(text_.Height()) + pad;
  const int ok_x = x + (w - px(ok_.Width())) / 2;
  ok_.move(ok_x * osd::kTwipsPerPixel, ok_y * osd::kTwipsPerPixel);
  ok_rect_ = {ok_x, ok_y, px(ok_.Width()), px(ok_.Height())};
  for (const osd::Caption* c : {&panel_, &title_, &text_, &ok_}) frame.captions.push_back(c->draw());
}

}  // namespace vocari
