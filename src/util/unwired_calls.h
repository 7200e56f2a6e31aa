#pragma once
// The record of calls that reached an operation nobody wired: the dump shows it as "unwired_calls", and tests see
// which of them a key reached. User-interface thread only.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace vocari {

class UnwiredCalls {
 public:
  void note(std::string_view name) {
    ++count_;
    calls_.emplace_back(name);
    if (calls_.size() > kKept) calls_.pop_front();
  }
  // Oldest first, the last kKept calls.
  const std::deque<std::string>& calls() const { return calls_; }
  std::size_t count() const { return count_; }
  // How often `name` is among the kept calls.
  std::size_t count_of(std::string_view name) const {
    std::size_t n = 0;
    for (const auto& c : calls_) n += c == name;
    return n;
  }
  static constexpr std::size_t kKept = 64;

 private:
  std::deque<std::string> calls_;
  std::size_t count_ = 0;
};

}  // namespace vocari
