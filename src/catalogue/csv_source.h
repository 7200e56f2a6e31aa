#pragma once
// A catalogue in CSV: a header row naming the columns (KtvCode, KtvName, ... in any
// order), then one song per record. Text in UTF-8 (with or without a byte-order mark)
// or Big5.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/import.h"
#include "util/csv.h"

namespace vocari::catalogue {

enum class CsvEncoding { Auto, Utf8, Big5 };

class CsvRowSource final : public RowSource {
 public:
  // Takes the file's bytes; name is used in messages. Throws ImportError when the text is
  // not in the encoding (Auto: UTF-8, else Big5) or the first record names no KtvCode
  // and KtvName columns.
  CsvRowSource(std::string bytes, std::string name, CsvEncoding encoding);
  // The parser points into the text: not copyable or movable.
  CsvRowSource(const CsvRowSource&) = delete;
  CsvRowSource& operator=(const CsvRowSource&) = delete;

  bool Next(SourceRow& row) override;
  std::vector<std::string> Notes() const override { return notes_; }

 private:
  std::vector<std::string> notes_;  // filled while decoding: declared before text_
  std::string text_;
  std::string name_;
  CsvParser parser_{std::string_view{}};
  std::vector<std::size_t> column_of_field_;  // field index -> column (kColumnCount: ignored)
  std::vector<std::string> fields_;
};

// The whole file; throws ImportError naming the file when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

// Opens a CSV catalogue file.
CsvRowSource OpenCsvCatalogue(const std::filesystem::path& file, CsvEncoding encoding);

}  // namespace vocari::catalogue
