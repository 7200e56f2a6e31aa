#pragma once
// The order of result lists: titles in stroke order (the collator's), then song numbers.
// Each title's sort key is kept, so sorting a list again (a search re-run after every pick)
// only compares keys. User-interface thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "catalogue/result_grid.h"
#include "util/collation.h"

namespace vocari::menu {

class TitleOrder {
 public:
  explicit TitleOrder(std::unique_ptr<util::Collator> collator);

  // Sorts the grid's rows by title, then by song number; rows equal in both keep their order.
  void Sort(catalogue::ResultGrid& grid);
  const util::Collator& collator() const { return *collator_; }
  std::size_t kept_keys() const { return keys_.size(); }
  // More titles than a large catalogue has: past it the kept keys start afresh.
  static constexpr std::size_t kMaxKeptKeys = 400000;

 private:
  const std::string& KeyOf(const std::string& title);

  std::unique_ptr<util::Collator> collator_;
  std::unordered_map<std::string, std::string> keys_;
};

}  // namespace vocari::menu
