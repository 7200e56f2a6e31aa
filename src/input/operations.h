#pragma once
// The operations that keys, the on-screen keypad and the popup menu reach, by name
// ("VolumeUp", "plsNext", ...). The subsystem that implements an operation wires it here;
// until then calling it does nothing but leave a record, so a key is never lost silently
// and tests can see which operation a key reached. User-interface thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vocari::input {

class Operations {
 public:
  using Handler = std::function<void()>;

  // Wires (or re-wires) an operation. An empty handler un-wires it.
  void wire(std::string_view name, Handler handler);
  bool wired(std::string_view name) const;
  // Runs the operation; exceptions pass to the caller's error trap.
  void call(std::string_view name);

  // Calls of operations that are not wired yet, oldest first (the last kKeptCalls).
  const std::deque<std::string>& unwired_calls() const { return unwired_; }
  std::size_t unwired_call_count() const { return unwired_count_; }
  static constexpr std::size_t kKeptCalls = 64;

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
  std::deque<std::string> unwired_;
  std::size_t unwired_count_ = 0;
};

}  // namespace vocari::input
