/*
 * Sorts a result grid's rows by the collator's sort key of each title, then by song code, then by
 * original row. Each title's key is computed once and cached in keys_. Sort packs each key's first
 * eight bytes into a number so most comparisons are a single integer test. It then passes the
 * resulting row permutation to grid.Reorder.
 */
#include "menu/title_order.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vocari::menu {

namespace {

// The first eight bytes of a key as one number: most comparisons end there.
std::uint64_t Prefix(const std::string& key) {
  // The bytes are packed big-endian and padded with zero past the key's end, so the numbers order
  // like the first eight bytes. For example, "AB" becomes 0x4142000000000000.
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return p;
}

struct Entry {
  std::uint64_t prefix;
  const std::string* key;
  const std::string* code;
  std::size_t row;
};

}  // namespace

TitleOrder::TitleOrder(std::unique_ptr<util::Collator> collator) : collator_(std::move(collator)) {}

const std::string& TitleOrder::KeyOf(const std::string& title) {
  auto it = keys_.find(title);
  if (it != keys_.end()) return it->second;
  return keys_.emplace(title, collator_->SortKey(title)).first->second;
}

void TitleOrder::Sort(catalogue::ResultGrid& grid) {
  const std::size_t n = grid.rows();
  if (n < 2) return;
  // The cache is cleared before any pointers into it are taken. Entries hold references to cached
  // keys, and inserting into an unordered_map keeps existing references valid.
  if (keys_.size() + n > kMaxKeptKeys) keys_.clear();
  std::vector<Entry> entries;
  entries.reserve(n);
  for (std::size_t r = 0; r < n; ++r) {
    const auto& row = grid.row(r);
    const std::string& key = KeyOf(row.title);
    entries.push_back({Prefix(key), &key, &row.code, r});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    // Rows with the same title share one cached key string, so equal pointers already mean equal
    // keys and the compare is skipped.
    if (a.key != b.key) {
      if (const int c = a.key->compare(*b.key); c != 0) return c < 0;
    }
    if (const int c = a.code->compare(*b.code); c != 0) return c < 0;
    // The original row as the final tie-break makes the order stable.
    return a.row < b.row;
  });
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = entries[i].row;
  grid.Reorder(order);
}

}  // namespace vocari::menu
