#pragma once
// Reading Access (Jet 3, Jet 4 and later) databases with mdbtools' library. Text comes
// out as UTF-8: Jet 4 text is Unicode; Jet 3 text is converted from the code page
// mdbtools picks for the file (MDB_JET3_CHARSET overrides it, e.g. CP950 for Big5).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/import.h"

namespace vocari::sqlite {

class AccessTable;

// An open Access file. Throws catalogue::ImportError (one line naming the file) when the
// file cannot be read or is no Access database.
class AccessFile {
 public:
  explicit AccessFile(const std::filesystem::path& file);
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;
  ~AccessFile();

  // Names of the user tables.
  std::vector<std::string> TableNames() const;
  // The table whose name matches (ignoring case, as Access does); nothing when absent.
  std::unique_ptr<AccessTable> OpenTable(const std::string& name);
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Rows of one table, every column as text (binary columns read as empty).
class AccessTable {
 public:
  virtual ~AccessTable() = default;
  virtual const std::vector<std::string>& ColumnNames() const = 0;
  // Number of rows the table header announces.
  virtual std::size_t DeclaredRows() const = 0;
  // The next row; NULL values read as nothing. False at the end.
  virtual bool Next(std::vector<std::optional<std::string>>& values) = 0;
};

// The song table KTV of an Access catalogue, columns matched by name. Throws
// catalogue::ImportError when the file is no Access database, has no table KTV, or the
// table has no column KtvCode.
std::unique_ptr<catalogue::RowSource> OpenAccessCatalogue(const std::filesystem::path& file);

}  // namespace vocari::sqlite
