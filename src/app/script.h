#pragma once
// A test or demo script feeding the running program, one command a line:
//   key CHORD | type DIGITS | wait SECONDS | click X Y | dblclick X Y | rclick X Y
//   screenshot FILE.png | dump | quit
// Commands enter where real input does (keys meet the same KeyReady rules). A command may
// run while an earlier one is still busy (a key during a long operation), as real keys do.
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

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
  Form1& form_;
  FramePresenter& presenter_;
  std::ostream& out_;
  std::ostream& err_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  bool input_done_ = true;
  int line_number_ = 0;
  Micros resume_at_{0};
  std::thread reader_;
};

}  // namespace vocari
