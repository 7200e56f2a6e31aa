/*
 * Reads at most max_rows rows of one Access table, reporting both a missing table and the
 * ImportError that AccessFile throws as AccessTableError.
 */
#include "platform/sqlite/access_table_reader.h"

#include "platform/sqlite/access_source.h"

namespace vocari::sqlite {

std::vector<AccessRow> MdbAccessTableReader::ReadRows(const std::filesystem::path& file, const std::string& table,
                                                      std::size_t max_rows) {
  try {
    AccessFile access(file);
    auto reader = access.OpenTable(table);
    if (!reader) throw AccessTableError(file.string() + ": no table " + table);
    std::vector<AccessRow> rows;
    // Refilled by each Next and copied by push_back; the limit is tested first, so a zero limit
    // reads no row.
    AccessRow row;
    while (rows.size() < max_rows && reader->Next(row)) rows.push_back(row);
    return rows;
  } catch (const catalogue::ImportError& e) {
    throw AccessTableError(e.what());
  }
}

}  // namespace vocari::sqlite
