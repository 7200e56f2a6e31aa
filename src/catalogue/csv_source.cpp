/*
 * Turns a CSV file's bytes into song rows for ImportRows. The constructor decodes the whole text,
 * reads the header once and maps each header field to a column. Each call to Next then fills a
 * SourceRow from the following record through that mapping. Notes gathered while decoding and
 * reading the header are kept for Notes(). The parser reads from text_, so rows are read from the
 * same object that decoded the text.
 */
#include "catalogue/csv_source.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "catalogue/text.h"

namespace vocari::catalogue {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Decode(std::string bytes, const std::string& name, CsvEncoding encoding, std::vector<std::string>& notes) {
  // A byte-order mark fixes the encoding as UTF-8, so text that is broken after the mark throws
  // instead of falling back to Big5.
  if (encoding != CsvEncoding::Big5 && bytes.starts_with(kUtf8Bom)) {
    bytes.erase(0, kUtf8Bom.size());
    encoding = CsvEncoding::Utf8;
  }
  if (encoding != CsvEncoding::Big5 && IsValidUtf8(bytes)) return bytes;
  if (encoding == CsvEncoding::Utf8) throw ImportError(fmt::format("{}: the file is not valid UTF-8 text", name));
  auto converted = Big5ToUtf8(bytes);
  if (!converted) {
    throw ImportError(fmt::format("{}: the file is neither UTF-8 nor Big5 text", name));
  }
  // Only a guess is noted: Big5 asked for explicitly needs no remark.
  if (encoding == CsvEncoding::Auto) notes.push_back("read as Big5 text (not valid UTF-8)");
  return std::move(*converted);
}

}  // namespace

CsvRowSource::CsvRowSource(std::string bytes, std::string name, CsvEncoding encoding)
    : text_(Decode(std::move(bytes), name, encoding, notes_)), name_(std::move(name)), parser_(text_) {
  std::size_t line = 0;
  std::string problem;
  if (!parser_.Next(fields_, line, problem)) throw ImportError(fmt::format("{}: the file is empty", name_));
  if (!problem.empty()) throw ImportError(fmt::format("{}: the header row is malformed ({})", name_, problem));

  std::array<bool, kColumnCount> present{};
  std::vector<std::string> ignored;
  for (const auto& cell : fields_) {
    // Header names are trimmed before matching. Any index of kColumnCount or more means the column
    // is unknown, and its fields are dropped in Next.
    const auto column = ColumnIndex(TrimBlanks(cell));
    if (column < kColumnCount && present[column]) {
      throw ImportError(fmt::format("{}: the header names the column {} twice", name_, kColumnNames[column]));
    }
    if (column < kColumnCount)
      present[column] = true;
    else
      ignored.push_back(cell);
    column_of_field_.push_back(column);
  }
  // For example, the header "KtvName,KtvCode,Extra" passes and maps to [KtvName, KtvCode,
  // ignored]. It adds one note for "Extra" and one listing the eight absent columns.
  if (!present[static_cast<std::size_t>(Column::KtvCode)] || !present[static_cast<std::size_t>(Column::KtvName)]) {
    throw ImportError(
        fmt::format("{}: the first row must be a header naming the columns (KtvCode, KtvName, Singer, KtvChannel, "
                    "Sex, Lang, Num, KtvPath, LoveSong, KtvNote); KtvCode and KtvName are required",
                    name_));
  }
  for (const auto& cell : ignored) notes_.push_back(fmt::format("column \"{}\" ignored", cell));
  std::string missing;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (!present[i]) missing += (missing.empty() ? "" : ", ") + std::string(kColumnNames[i]);
  }
  if (!missing.empty()) notes_.push_back("columns not in the file, left empty: " + missing);
}

bool CsvRowSource::Next(SourceRow& row) {
  std::string problem;
  while (parser_.Next(fields_, row.position, problem)) {
    // A blank line is no record.
    if (fields_.size() == 1 && fields_[0].empty() && problem.empty()) continue;
    row.record = SongRecord{};
    row.record.love_song.assign(1, '0');  // no category (assign: avoids a GCC 12 -Wrestrict false alarm)
    // Extra fields beyond the header are dropped, and missing ones leave their columns empty.
    for (std::size_t i = 0; i < fields_.size() && i < column_of_field_.size(); ++i) {
      if (column_of_field_[i] < kColumnCount) row.record.field(column_of_field_[i]) = std::move(fields_[i]);
    }
    // For example, with a three-column header, a four-field record gets "4 fields where the header
    // has 3". It is still returned, and ImportRows then skips it. A parser problem takes
    // precedence over this one.
    if (problem.empty() && fields_.size() != column_of_field_.size()) {
      problem = fmt::format("{} fields where the header has {}", fields_.size(), column_of_field_.size());
    }
    row.problem = std::move(problem);
    return true;
  }
  return false;
}

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::error_code ec;
  // Checked first so that a folder gets its own message rather than a failed open or read.
  if (std::filesystem::is_directory(file, ec)) throw ImportError(fmt::format("{}: is a folder", file.string()));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ImportError(fmt::format("{}: cannot be opened", file.string()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ImportError(fmt::format("{}: read error", file.string()));
  return bytes;
}

CsvRowSource OpenCsvCatalogue(const std::filesystem::path& file, CsvEncoding encoding) {
  return CsvRowSource(ReadFileBytes(file), file.string(), encoding);
}

}  // namespace vocari::catalogue
