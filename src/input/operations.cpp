#include "input/operations.h"

namespace vocari::input {

void Operations::wire(std::string_view name, Handler handler) {
  if (handler)
    handlers_[std::string(name)] = std::move(handler);
  else if (const auto it = handlers_.find(name); it != handlers_.end())
    handlers_.erase(it);
}

bool Operations::wired(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

void Operations::call(std::string_view name) {
  const auto it = handlers_.find(name);
  if (it != handlers_.end()) {
    // A copy: the operation may re-wire itself while it runs.
    const Handler h = it->second;
    h();
    return;
  }
  ++unwired_count_;
  unwired_.emplace_back(name);
  if (unwired_.size() > kKeptCalls) unwired_.pop_front();
}

}  // namespace vocari::input
