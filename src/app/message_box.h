#pragma once
// Message boxes drawn by the jukebox itself over the screen. A box is modal: the loop keeps
// running timers and input, keys go to the box, and the box answers itself after 8 s so a
// kiosk never stalls on a question nobody is there to answer.
#include <string>
#include <vector>

#include "osd/caption.h"
#include "platform/dialogs.h"
#include "platform/screen.h"

namespace vocari {

class EventLoop;

class MessageBoxHost : public Dialogs {
 public:
  static constexpr int kAutoAnswerMs = 8000;

  explicit MessageBoxHost(EventLoop& loop);
  // The renderer's text measurer for the box's captions.
  void set_measurer(const TextMeasurer* m);

  void MsgBox(std::string_view text, BoxIcon icon, std::string_view title) override;

  bool is_open() const { return !open_.empty(); }
  // Boxes open now, one inside the other.
  std::size_t open_count() const { return open_.size(); }
  std::string open_title() const { return open_.empty() ? std::string() : open_.back().title; }
  std::string open_text() const { return open_.empty() ? std::string() : open_.back().text; }

  // Answers the top box (its OK button). False when none is open.
  bool answer(const char* how = "key");
  // Answers the top box when its title is `title` (the warning auto-close).
  bool answer_if_titled(std::string_view title);
  // A key while a box is open: Enter, Space and Esc answer it; every other key is swallowed.
  void on_key(int vk);
  // A click at logical pixel (x, y): the OK button answers.
  void on_click(int x, int y);

  // Adds the open box (if any) on top of the frame.
  void draw(DrawList& frame);

  struct Record {
    std::string title, text, answered_by;
  };
  // Every box shown in this run, oldest first.
  const std::vector<Record>& history() const { return history_; }

 private:
  struct Box {
    std::string title, text;
    BoxIcon icon;
    size_t record;
    bool answered = false;
  };
  EventLoop& loop_;
  std::vector<Box> open_;
  std::vector<Record> history_;
  osd::Caption panel_{"MsgBoxPanel", ""};
  osd::Caption title_{"MsgBoxTitle", ""};
  osd::Caption text_{"MsgBoxText", ""};
  osd::Caption ok_{"MsgBoxOK", "確定"};
  Rect ok_rect_;
};

}  // namespace vocari
