#pragma once
// Adding rows from an outside catalogue (CSV, Access, generated) to the store, as one
// transaction: either every accepted row is written or none is.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/song_record.h"
#include "platform/catalogue_store.h"

namespace vocari::catalogue {

// The source file cannot be imported at all (not the expected format, no table KTV, ...).
// The message is one line naming the file and the reason.
class ImportError : public CatalogueError {
 public:
  using CatalogueError::CatalogueError;
};

struct SourceRow {
  SongRecord record;
  std::size_t position = 0;  // line (CSV) or row number (Access), for messages
  std::string problem;       // non-empty: the row could not be read, and why
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The next row; false at the end. Throws ImportError when the source fails midway.
  virtual bool Next(SourceRow& row) = 0;
  // Remarks about the source as a whole (ignored columns, guessed encoding).
  virtual std::vector<std::string> Notes() const { return {}; }
};

struct SkippedRow {
  std::size_t position = 0;
  std::string code;
  std::string reason;
};

// A row that was written, but not as read (a field too long was cut).
struct RowWarning {
  std::size_t position = 0;
  std::string code;
  std::string warning;
};

struct ImportReport {
  std::size_t rows_read = 0;
  std::size_t rows_added = 0;
  std::size_t rows_replaced = 0;
  std::vector<SkippedRow> skipped;
  std::vector<RowWarning> warnings;
  std::vector<std::string> notes;
  bool committed = false;
};

// Called every few hundred rows and at the end with the number of rows read so far;
// returning false abandons the import (nothing is written).
using ImportProgress = std::function<bool(std::size_t rows_read)>;

struct ImportOptions {
  bool replace_all = false;  // empty the catalogue first (in the same transaction)
  std::size_t progress_every = 500;
};

// Reads every row of the source and writes the accepted ones in one batch. Rows without
// a code, with a code already read from this source, or that the source could not read
// are skipped and listed. A row whose code is already in the catalogue replaces it. Fields
// longer than kMaxFieldChars characters are cut to it, with a warning for the row.
// Throws ImportError or CatalogueError on failure; the catalogue is then unchanged.
ImportReport ImportRows(CatalogueStore& store, RowSource& source, const ImportOptions& options,
                        const ImportProgress& progress = {});

}  // namespace vocari::catalogue
