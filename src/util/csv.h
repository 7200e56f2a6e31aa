#pragma once
// CSV as in RFC 4180: comma-separated fields, fields in double quotes may hold commas,
// line breaks and doubled quotes. Lines may end in CR LF or LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vocari {

class CsvParser {
 public:
  explicit CsvParser(std::string_view text) : text_(text) {}

  // Reads the next record into fields; false at the end of the text. line is the line the
  // record starts on (1-based). problem is set (and the record still returned) when the
  // record breaks the format: text after a closing quote, or a quote never closed.
  bool Next(std::vector<std::string>& fields, std::size_t& line, std::string& problem);

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// The field as it must be written: quoted when it holds a comma, quote, CR or LF, or
// starts or ends with a blank.
std::string CsvField(std::string_view value);

// One record with its CR LF ending.
std::string CsvLine(const std::vector<std::string_view>& fields);

}  // namespace vocari
