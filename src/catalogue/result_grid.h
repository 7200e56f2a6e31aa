#pragma once
// The hidden result grid MSFlexGrid1 as an in-memory table: the rows of the catalogue
// view's last query, every column of the table in table order, no header row, a current
// row, and the grid's string sort. Plus the result snapshot copied from it.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/song_record.h"

namespace vocari::catalogue {

class ResultGrid {
 public:
  // Replaces the rows; the current row returns to the first row (-1 when there is none).
  void Fill(std::vector<SongRecord> rows);
  void Clear() { Fill({}); }

  std::size_t rows() const { return rows_->size(); }
  static constexpr std::size_t cols() { return kColumnCount; }
  const SongRecord& row(std::size_t r) const { return rows_->at(r); }
  const std::string& text(std::size_t r, std::size_t c) const { return rows_->at(r).field(c); }

  // MSFlexGrid1.Row: -1 when the grid has no rows.
  long current_row() const { return current_; }
  // Moves the current row; out of range values are clamped to the rows there are.
  void set_current_row(long r);

  // Ascending, case-sensitive order of the column's text (code point order); rows with
  // equal text keep their order. The current row keeps its index.
  void SortByColumn(std::size_t c);
  void SortByTitle() { SortByColumn(static_cast<std::size_t>(Column::KtvName)); }
  // Puts the rows in the given order: order[i] is the index of the row that becomes row i
  // (a permutation of 0..rows()-1). The current row keeps its index.
  void Reorder(const std::vector<std::size_t>& order);

 private:
  friend class ResultSnapshot;
  // Shared with the snapshot taken from it; the grid never changes rows a snapshot holds.
  std::shared_ptr<std::vector<SongRecord>> rows_ = std::make_shared<std::vector<SongRecord>>();
  long current_ = -1;
};

// A copy of the grid's texts with one more row and one more column, both empty, as the
// result pages read it.
class ResultSnapshot {
 public:
  // Takes the grid's rows as they are now (without copying them).
  void CopyFrom(const ResultGrid& grid);
  std::size_t rows() const { return rows_->size() + 1; }
  std::size_t cols() const { return kColumnCount + 1; }
  // The text at (r, c); nothing past the last row or column (reading there is an error).
  std::optional<std::string> at(long r, std::size_t c) const;

 private:
  std::shared_ptr<const std::vector<SongRecord>> rows_ = std::make_shared<std::vector<SongRecord>>();
};

}  // namespace vocari::catalogue
