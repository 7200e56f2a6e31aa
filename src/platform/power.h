#pragma once
// Switching the machine off. The request goes to the system's session manager; it may be
// refused (no permission, no session manager), and then the program keeps running.
#include <string>

namespace vocari {

class Power {
 public:
  virtual ~Power() = default;

  struct Result {
    bool requested = false;  // the system took the request; the session is ending
    std::string error;       // why it did not, when it did not
    std::string note;        // what the backend did instead, when it only pretended (headless)
    static Result Done(std::string note = {}) { return {true, {}, std::move(note)}; }
    static Result Refused(std::string why) { return {false, std::move(why), {}}; }
  };
  // Asks the system to power the machine off. With `force`, programs that hold the shutdown
  // back (inhibitors) are not waited for. User-interface thread; returns once the system has
  // answered.
  virtual Result PowerOff(bool force) = 0;
};

}  // namespace vocari
