/*
 * Finds the key-code file, reads its CSV form into rows, and turns rows into the custom key table.
 * read_key_code_csv yields rows whose column 0 is a label, column 1 the virtual key and column 2
 * the modifiers. refuse_misnamed_rows can then strip the key cells from rows whose label names the
 * wrong operation. custom_key_table reads columns 1 and 2 of the first kCustomKeyCount rows
 * through parse_key_cell. The Access file is looked for first, so a folder holding both files uses
 * the MDB.
 */
#include "input/key_codes.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/folders.h"
#include "util/csv.h"

namespace vocari::input {

std::optional<KeyCodeFile> find_key_code_file(const std::filesystem::path& install_folder) {
  if (auto p = find_nocase(install_folder, "KeyCode.MDB"); !p.empty()) return KeyCodeFile{KeyCodeFile::Kind::Access, p};
  if (auto p = find_nocase(install_folder, "KeyCode.csv"); !p.empty()) return KeyCodeFile{KeyCodeFile::Kind::Csv, p};
  return std::nullopt;
}

std::optional<std::int16_t> parse_key_cell(std::string_view cell) {
  while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t')) cell.remove_prefix(1);
  while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t' || cell.back() == '\r')) cell.remove_suffix(1);
  int base = 10;
  // A prefix is taken only when digits follow it: "0x" alone stays decimal, parses as 0 with "x"
  // left over, and is refused.
  if (cell.size() > 2 && cell[0] == '0' && (cell[1] == 'x' || cell[1] == 'X')) {
    base = 16;
    cell.remove_prefix(2);
  } else if (cell.size() > 2 && cell[0] == '&' && (cell[1] == 'h' || cell[1] == 'H')) {
    base = 16;
    cell.remove_prefix(2);
  }
  // A minus sign after a hex prefix is refused; a leading plus is dropped in either base, so "+7"
  // gives 7 and "+" alone gives nullopt.
  if (cell.empty() || (base == 16 && cell.front() == '-')) return std::nullopt;
  if (cell.front() == '+') cell.remove_prefix(1);
  long value = 0;
  const auto [p, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value, base);
  if (ec != std::errc() || p != cell.data() + cell.size()) return std::nullopt;
  // The range check comes before narrowing: "&H7FFF" gives 32767, while "0x8000" (32768) and
  // "-40000" give nullopt.
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(value);
}

CustomKeyTable custom_key_table(const std::vector<AccessRow>& rows) {
  CustomKeyTable t;
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kCustomKeyCount); ++i) {
    const AccessRow& r = rows[i];
    auto cell = [&](std::size_t c) -> std::optional<std::int16_t> {
      if (c >= r.size() || !r[c]) return std::nullopt;
      return parse_key_cell(*r[c]);
    };
    // Each cell is parsed on its own: a row whose key cell is a number but whose modifier cell is
    // not still sets the key.
    if (auto m = cell(2)) t.modifiers[i] = *m;
    if (auto k = cell(1)) t.vk[i] = *k;
  }
  return t;
}

namespace {
bool written_as_name(std::string_view label) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (label.empty() || !letter(label.front())) return false;
  for (char c : label)
    if (!letter(c) && !digit(c) && c != '_' && c != '.') return false;
  return true;
}
}  // namespace

std::vector<std::string> refuse_misnamed_rows(std::vector<AccessRow>& rows) {
  std::vector<std::string> refused;
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kCustomKeyCount); ++i) {
    AccessRow& r = rows[i];
    // Empty rows, null labels and labels that are not names, such as "Volume Up" or "12", pass
    // unchecked.
    if (r.empty() || !r[0] || !written_as_name(*r[0])) continue;
    const std::string label = *r[0];
    // Rows are numbered from 1 and codes from 0: index 3 reads "row 4 (action code 3)".
    const std::string row = "row " + std::to_string(i + 1) + " (action code " + std::to_string(i) + ")";
    const std::string_view own = action_name(static_cast<int>(i));
    if (label == own) continue;
    if (label != "digit" && !op_named(label))
      refused.push_back(row + ": \"" + label + "\" is no operation");
    else
      refused.push_back(row + ": \"" + label + "\" is not the operation of this code (\"" + std::string(own) + "\")");
    // Only the label survives, so custom_key_table finds no cells 1 and 2 for this row and leaves
    // its entries as the table starts.
    r = AccessRow{r[0]};  // no key for this code
  }
  return refused;
}

std::vector<AccessRow> read_key_code_csv(const std::filesystem::path& file, std::size_t max_rows) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AccessTableError(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  std::string_view body = text.view();
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);

  std::vector<AccessRow> rows;
  CsvParser parser(body);
  std::vector<std::string> fields;
  std::size_t line = 0;
  std::string problem;
  bool first = true;
  while (rows.size() < max_rows && parser.Next(fields, line, problem)) {
    // A blank line parses to a single field of spaces, tabs or carriage returns. It is skipped and
    // counts neither toward max_rows nor as the first line.
    const bool blank = fields.size() == 1 && fields[0].find_first_not_of(" \t\r") == std::string::npos;
    if (blank) continue;
    // Only the first non-blank record can be a header; later records of the same shape become data
    // rows.
    const bool header = first && fields.size() >= 3 && !parse_key_cell(fields[1]) && !parse_key_cell(fields[2]);
    first = false;
    if (header) continue;
    AccessRow row;
    for (auto& f : fields) row.emplace_back(std::move(f));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace vocari::input
