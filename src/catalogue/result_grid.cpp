#include "catalogue/result_grid.h"

#include <algorithm>

namespace vocari::catalogue {

void ResultGrid::Fill(std::vector<SongRecord> rows) {
  rows_ = std::make_shared<std::vector<SongRecord>>(std::move(rows));
  current_ = rows_->empty() ? -1 : 0;
}

void ResultGrid::set_current_row(long r) {
  if (rows_->empty()) {
    current_ = -1;
    return;
  }
  current_ = std::clamp(r, 0L, static_cast<long>(rows_->size()) - 1);
}

void ResultGrid::SortByColumn(std::size_t c) {
  if (c >= kColumnCount) return;
  // Sorts row numbers, then moves each row once: rows are ten strings, costly to shuffle.
  // UTF-8 byte order is code point order.
  auto& rows = *rows_;
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rows[a].field(c) < rows[b].field(c); });
  Reorder(order);
}

void ResultGrid::Reorder(const std::vector<std::size_t>& order) {
  auto& rows = *rows_;
  if (order.size() != rows.size()) return;
  // Rows a snapshot still holds are copied, never moved away from it.
  const bool shared = rows_.use_count() > 1;
  auto sorted = std::make_shared<std::vector<SongRecord>>();
  sorted->reserve(rows.size());
  for (const auto i : order) sorted->push_back(shared ? rows[i] : std::move(rows[i]));
  rows_ = std::move(sorted);
}

void ResultSnapshot::CopyFrom(const ResultGrid& grid) { rows_ = grid.rows_; }

std::optional<std::string> ResultSnapshot::at(long r, std::size_t c) const {
  if (r < 0 || static_cast<std::size_t>(r) >= rows() || c >= cols()) return std::nullopt;
  if (static_cast<std::size_t>(r) == rows_->size() || c == kColumnCount) return std::string();
  return (*rows_)[static_cast<std::size_t>(r)].field(c);
}

}  // namespace vocari::catalogue
