#pragma once
// Catalogues made by the program itself: the demo catalogue shipped in the demo install
// folder, and synthetic catalogues of any size for benchmarks and load tests.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "catalogue/import.h"

namespace vocari::catalogue {

// About a hundred songs covering every language, singer group, word count 1 to 12, the
// three kinds of phonetic initial, every favourites category and channel; some rows have no
// file; 36 five-character Mandarin songs make a list of several pages. Song files are named
// <install_folder>/SONGS/<code>.<ext>.
std::vector<SongRecord> DemoCatalogue(const std::filesystem::path& install_folder);

// Rows from a list.
class VectorRowSource final : public RowSource {
 public:
  explicit VectorRowSource(std::vector<SongRecord> rows) : rows_(std::move(rows)) {}
  bool Next(SourceRow& row) override;

 private:
  std::vector<SongRecord> rows_;
  std::size_t next_ = 0;
};

// count made-up songs, the same for the same seed. Codes are the row numbers written with
// at least five digits ("00000", "00001", ...).
class SyntheticRowSource final : public RowSource {
 public:
  // `singers` distinct singers (at most 48,000), each keeping one group.
  SyntheticRowSource(std::size_t count, std::uint32_t seed, std::size_t singers = 8000);
  bool Next(SourceRow& row) override;

 private:
  std::size_t count_;
  std::size_t singers_;
  std::size_t next_ = 0;
  std::mt19937 rng_;
};

}  // namespace vocari::catalogue
