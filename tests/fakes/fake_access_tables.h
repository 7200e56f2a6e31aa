#pragma once
// Access tables held in memory, keyed by file name and table name.
#include <map>
#include <utility>

#include "platform/access_tables.h"

namespace vocari::fakes {

class FakeAccessTableReader final : public AccessTableReader {
 public:
  std::vector<AccessRow> ReadRows(const std::filesystem::path& file, const std::string& table,
                                  std::size_t max_rows) override {
    ++reads;
    if (!fail_with.empty()) throw AccessTableError(fail_with);
    const auto it = tables.find({file.filename().string(), table});
    if (it == tables.end()) throw AccessTableError(file.string() + ": no table " + table);
    std::vector<AccessRow> rows = it->second;
    if (rows.size() > max_rows) rows.resize(max_rows);
    return rows;
  }

  // (file name, table name) -> rows.
  std::map<std::pair<std::string, std::string>, std::vector<AccessRow>> tables;
  std::string fail_with;
  int reads = 0;
};

}  // namespace vocari::fakes
