#pragma once
// Reading one table of an Access database as text (the optional key-code file KeyCode.MDB).
// User-interface thread.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vocari {

class AccessTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One row, cells in the table's column order; a NULL cell is nullopt.
using AccessRow = std::vector<std::optional<std::string>>;

class AccessTableReader {
 public:
  virtual ~AccessTableReader() = default;
  // The first `max_rows` rows of `table` in stored order. Throws AccessTableError (one line)
  // when the file cannot be read, is no Access database or has no such table.
  virtual std::vector<AccessRow> ReadRows(const std::filesystem::path& file, const std::string& table,
                                          std::size_t max_rows) = 0;
};

}  // namespace vocari
