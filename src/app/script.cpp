/*
 * Runs script lines as the same key and mouse events real input produces, handed to
 * Form1::on_input. Lines queue in lines_, either all at once from load or from a reader thread in
 * follow, and pump takes them one at a time on the loop's thread. mutex_ guards the queue,
 * input_done_ and resume_at_, which both threads touch. Handling can re-enter pump through a
 * message box's loop, so busy_ keeps one entry per line still running.
 */
#include "app/script.h"

#include <fmt/format.h>

#include <charconv>
#include <sstream>

#include "app/form1.h"
#include "app/frame_presenter.h"
#include "app/state_dump.h"
#include "input/virtual_keys.h"

namespace vocari {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Succeeds only when the whole string is a number: "12" gives 12, but "12x" stops at the x and
// fails.
bool to_int(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

ScriptRunner::ScriptRunner(Form1& form, FramePresenter& presenter, std::ostream& out, std::ostream& err)
    : form_(form), presenter_(presenter), out_(out), err_(err) {}

ScriptRunner::~ScriptRunner() {
  // Joining would hang while the reader waits in getline, so the thread is left running.
  if (reader_.joinable()) reader_.detach();  // blocked on input that will never come
}

void ScriptRunner::load(const std::string& text) {
  std::istringstream in(text);
  std::lock_guard lock(mutex_);
  for (std::string line; std::getline(in, line);) lines_.push_back(line);
}

void ScriptRunner::follow(std::istream& in) {
  {
    std::lock_guard lock(mutex_);
    // Cleared before the thread starts, so finished() stays false until the stream ends, even
    // while the queue is briefly empty.
    input_done_ = false;
  }
  // Reader thread: hands each line to the user-interface thread.
  reader_ = std::thread([this, &in] {
    for (std::string line; std::getline(in, line);) {
      {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
      }
      // Lets the loop run pump now instead of sleeping until its next deadline.
      form_.loop.clock().wake();
    }
    std::lock_guard lock(mutex_);
    input_done_ = true;
  });
}

bool ScriptRunner::finished() const {
  std::lock_guard lock(mutex_);
  // input_done_ starts true, so a script given only by load finishes once its queue drains.
  return lines_.empty() && input_done_;
}

Micros ScriptRunner::next_deadline() const {
  if (waiting_for_handling()) return Micros::max();  // the handling's end brings us back
  std::lock_guard lock(mutex_);
  // A resume_at_ already past means run now. An empty queue needs no deadline, because follow
  // wakes the clock when a line arrives.
  return lines_.empty() ? Micros::max() : resume_at_;
}

bool ScriptRunner::waiting_for_handling() const {
  // The key being handled has opened a box since: the box takes the next lines.
  return !busy_.empty() && form_.boxes.open_count() <= busy_.back();
}

bool ScriptRunner::pump() {
  bool ran = false;
  while (!waiting_for_handling()) {
    std::string line;
    int number = 0;
    {
      std::lock_guard lock(mutex_);
      // Nothing after the program began to end (a line after "quit", or one during the exit pause).
      if (lines_.empty() || form_.loop.now() < resume_at_ || form_.exiting()) break;
      line = std::move(lines_.front());
      lines_.pop_front();
      // Comments and blank lines are counted too, so the numbers match the script's own lines.
      number = ++line_number_;
    }
    // Popped on every exit, exceptions included, so an unwound line never blocks the queue.
    busy_.push_back(form_.boxes.open_count());
    bool ok = false;
    try {
      ok = execute(line);
    } catch (...) {
      busy_.pop_back();
      throw;
    }
    busy_.pop_back();
    if (!ok) {
      err_ << fmt::format("script line {}: cannot run \"{}\"{}\n", number, line, why_.empty() ? "" : ": " + why_)
           << std::flush;
    }
    ran = true;
  }
  return ran;
}

bool ScriptRunner::execute(const std::string& line) {
  why_.clear();
  const auto w = words(line);
  // words drops empty pieces, so w[0][0] exists; a leading '#' makes the line a comment.
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  auto key = [&](int vk, int mods) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.vk = vk;
    e.modifiers = mods;
    form_.on_input(e);
  };
  if (cmd == "key" && w.size() == 2) {
    const auto chord = input::parse_chord(w[1]);
    if (!chord) {
      why_ = fmt::format(
          "no such key \"{}\" (keys: A-Z, 0-9, KP0-KP9, F1-F12, Esc, Enter, ...; "
          "modifiers Ctrl+, Alt+, Shift+)",
          w[1]);
      return false;
    }
    key(chord->vk, chord->modifiers);
    return true;
  }
  if (cmd == "type" && w.size() == 2) {
    // One non-digit rejects the whole word before any key is sent. Each digit's character code is
    // then sent as its key code.
    for (char c : w[1])
      if (c < '0' || c > '9') return false;
    for (char c : w[1]) key(c, 0);
    return true;
  }
  if (cmd == "wait" && w.size() == 2) {
    double s = 0;
    try {
      s = std::stod(w[1]);
    } catch (...) {
      return false;
    }
    // !(s >= 0) also rejects NaN. Example: wait 1.5 sets resume_at_ to now plus 1500000 µs.
    if (!(s >= 0) || s > 86400) return false;
    std::lock_guard lock(mutex_);
    resume_at_ = form_.loop.now() + Micros(static_cast<long long>(s * 1e6));
    return true;
  }
  if ((cmd == "click" || cmd == "dblclick" || cmd == "dclick" || cmd == "rclick" || cmd == "move") && w.size() == 3) {
    InputEvent e;
    if (!to_int(w[1], e.x) || !to_int(w[2], e.y)) return false;
    e.type = cmd == "click"    ? InputEvent::Type::Click
             : cmd == "rclick" ? InputEvent::Type::RightClick
             : cmd == "move"   ? InputEvent::Type::MouseMove
                               : InputEvent::Type::DblClick;
    form_.on_input(e);
    return true;
  }
  if (cmd == "screenshot" && w.size() >= 2) {
    // Taking the rest of the line keeps spaces in file names: "screenshot my shot.png" writes "my
    // shot.png". A failed write is reported, but the line still counts as run.
    const std::string file = line.substr(line.find(w[1]));
    if (!presenter_.screenshot(file)) err_ << "screenshot: cannot write " << file << "\n";
    return true;
  }
  if (cmd == "dump" && w.size() == 1) {
    out_ << dump_state_text(form_) << std::endl;
    return true;
  }
  if (cmd == "quit" && w.size() == 1) {
    // Flushed before bye stops the loop. Afterwards form_.exiting() makes pump take no more lines.
    out_.flush();
    form_.bye();
    return true;
  }
  return false;
}

}  // namespace vocari
