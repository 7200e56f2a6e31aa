#pragma once
// A test or demo script feeding the running program, one command a line:
//   key CHORD | type DIGITS | wait SECONDS | click X Y | dblclick X Y | rclick X Y
//   screenshot FILE.png | dump | quit
// Commands enter where real input does (keys meet the same KeyReady rules). A line runs once
// the previous line's key or click has been handled to the end, so a `dump` shows what the key
// did; while that handling waits in a message box, the next lines reach the box, as a person
// at the keyboard could answer it.
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/event_loop.h"

namespace vocari {

class Form1;
class FramePresenter;

class ScriptRunner : public InputSource {
 public:
  ScriptRunner(Form1& form, FramePresenter& presenter, std::ostream& out, std::ostream& err);
  ~ScriptRunner() override;

  // All lines at once (a script file).
  void load(const std::string& text);
  // Lines as they arrive on `in` (standard input), read on a thread of their own.
  void follow(std::istream& in);

  bool pump() override;
  Micros next_deadline() const override;

  bool finished() const;

  // Runs one command now. False when the line is not a valid command.
  bool execute(const std::string& line);

 private:
  // A line is being handled and has not opened a box: later lines wait for its end.
  bool waiting_for_handling() const;

  Form1& form_;
  FramePresenter& presenter_;
  std::ostream& out_;
  std::ostream& err_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  bool input_done_ = true;
  int line_number_ = 0;
  Micros resume_at_{0};
  // Open message boxes when each line still being handled began, innermost last.
  std::vector<std::size_t> busy_;
  std::string why_;  // what was wrong with the last line that could not run, when known
  std::thread reader_;
};

}  // namespace vocari
