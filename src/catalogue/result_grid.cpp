#include "catalogue/result_grid.h"

#include <algorithm>

namespace vocari::catalogue {

void ResultGrid::Fill(std::vector<SongRecord> rows) {
  rows_ = std::move(rows);
  current_ = rows_.empty() ? -1 : 0;
}

void ResultGrid::set_current_row(long r) {
  if (rows_.empty()) {
    current_ = -1;
    return;
  }
  current_ = std::clamp(r, 0L, static_cast<long>(rows_.size()) - 1);
}

void ResultGrid::SortByColumn(std::size_t c) {
  if (c >= kColumnCount) return;
  // UTF-8 byte order is code point order.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [c](const SongRecord& a, const SongRecord& b) { return a.field(c) < b.field(c); });
}

void ResultSnapshot::CopyFrom(const ResultGrid& grid) {
  rows_.clear();
  rows_.reserve(grid.rows());
  for (std::size_t r = 0; r < grid.rows(); ++r) rows_.push_back(grid.row(r));
}

std::optional<std::string> ResultSnapshot::at(long r, std::size_t c) const {
  if (r < 0 || static_cast<std::size_t>(r) >= rows() || c >= cols()) return std::nullopt;
  if (static_cast<std::size_t>(r) == rows_.size() || c == kColumnCount) return std::string();
  return rows_[static_cast<std::size_t>(r)].field(c);
}

}  // namespace vocari::catalogue
