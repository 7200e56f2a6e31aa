#pragma once
// Orders text the way readers of a language expect. Sort keys compare as plain bytes, so a
// list is keyed once and then sorted with memcmp. The implementation (ICU) lives in its own
// library; no caller sees an ICU header.
#include <memory>
#include <string>
#include <string_view>

namespace vocari::util {

class Collator {
 public:
  virtual ~Collator() = default;
  // The sort key of UTF-8 text: a < b in the collation exactly when key(a) < key(b) as bytes.
  virtual std::string SortKey(std::string_view utf8) const = 0;
  // The locale the collator really uses (for diagnostics).
  virtual std::string Locale() const = 0;
};

// Traditional Chinese in stroke order (筆劃), the order of printed KTV song books: Han
// characters by stroke count, Latin letters alphabetically with case as a tie-breaker.
// Never null: when the collation data is missing, code point order stands in.
std::unique_ptr<Collator> MakeStrokeOrderCollator();

}  // namespace vocari::util
