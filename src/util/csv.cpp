/*
 * CsvParser walks a string_view it does not own, one record per Next call, keeping its position
 * and line count in pos_ and line_ between calls, so the text must outlive the parser. CsvField
 * and CsvLine go the other way: they write fields with quotes only where a reader needs them, and
 * end each record with CR LF.
 */
#include "util/csv.h"

namespace vocari {

bool CsvParser::Next(std::vector<std::string>& fields, std::size_t& line, std::string& problem) {
  fields.clear();
  problem.clear();
  // Empty text gives no record. Text ending in a line break ends after its last record, with no
  // empty record after it.
  if (pos_ >= text_.size()) return false;
  line = line_;
  std::string field;
  bool at_field_start = true;
  while (true) {
    // The last line has no line break: its field closes the record.
    if (pos_ >= text_.size()) {
      fields.push_back(std::move(field));
      return true;
    }
    const char c = text_[pos_];
    // A quote opens a quoted field only at the start of a field; inside an unquoted field it is
    // kept as a plain character (ab"c stays ab"c).
    if (c == '"' && at_field_start) {
      ++pos_;
      bool closed = false;
      while (pos_ < text_.size()) {
        const char q = text_[pos_++];
        if (q == '"') {
          if (pos_ < text_.size() && text_[pos_] == '"') {
            field += '"';
            ++pos_;
          } else {
            closed = true;
            break;
          }
        } else {
          // Line breaks inside quotes are counted so later records report their true starting
          // line.
          if (q == '\n') ++line_;
          field += q;
        }
      }
      // An unclosed quote has consumed the rest of the text, so the next call returns false.
      if (!closed) {
        problem = "a quoted field is never closed";
        fields.push_back(std::move(field));
        return true;
      }
      at_field_start = false;
      // Only a separator or the end of the line may follow the closing quote.
      if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' && text_[pos_] != '\r' && problem.empty()) {
        problem = "text follows a closing quote";
      }
      continue;
    }
    ++pos_;
    if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      at_field_start = true;
    } else if (c == '\n' || (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')) {
      if (c == '\r') ++pos_;
      ++line_;
      fields.push_back(std::move(field));
      return true;
    } else {
      field += c;
      at_field_start = false;
    }
  }
}

std::string CsvField(std::string_view value) {
  const bool needs_quotes = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                            (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!needs_quotes) return std::string(value);
  std::string out = "\"";
  for (const char c : value) {
    // Each quote is doubled: a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string CsvLine(const std::vector<std::string_view>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
  return out;
}

}  // namespace vocari
