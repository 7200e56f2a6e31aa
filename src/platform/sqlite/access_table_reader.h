#pragma once
// AccessTableReader over mdbtools (the key-code file).
#include "platform/access_tables.h"

namespace vocari::sqlite {

class MdbAccessTableReader final : public AccessTableReader {
 public:
  std::vector<AccessRow> ReadRows(const std::filesystem::path& file, const std::string& table,
                                  std::size_t max_rows) override;
};

}  // namespace vocari::sqlite
