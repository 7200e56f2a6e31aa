/*
 * Maps the ten catalogue columns onto the named members of SongRecord and builds the row
 * operations on that mapping: capping every field's length, a pipe-joined text form and lookup of
 * a column index by name. Index-based access goes through the same switch, so loops over
 * 0..kColumnCount visit the fields in stored column order.
 */
#include "catalogue/song_record.h"

#include <fmt/format.h>

#include <ostream>

#include "catalogue/text.h"

namespace vocari::catalogue {

namespace {
// Record is deduced as SongRecord or const SongRecord, so one switch serves both field overloads;
// KtvNote and any value outside the enum fall through to note.
template <typename Record>
auto& FieldOf(Record& r, Column c) {
  switch (c) {
    case Column::KtvCode: return r.code;
    case Column::KtvName: return r.title;
    case Column::Singer: return r.singer;
    case Column::KtvChannel: return r.channel;
    case Column::Sex: return r.sex;
    case Column::Lang: return r.lang;
    case Column::Num: return r.num;
    case Column::KtvPath: return r.path;
    case Column::LoveSong: return r.love_song;
    case Column::KtvNote: break;
  }
  return r.note;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string& SongRecord::field(Column c) { return FieldOf(*this, c); }

std::string CapFieldLengths(SongRecord& row) {
  std::string cut;
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    std::string& value = row.field(i);
    // A field's byte length bounds its character count, so fields within kMaxFieldChars bytes skip
    // the count.
    if (value.size() <= kMaxFieldChars) continue;
    // Counted before CapChars cuts the value, to report the original length.
    const std::size_t chars = CharCount(value);
    if (!CapChars(value)) continue;
    if (!cut.empty()) cut += "; ";
    cut += fmt::format("{} cut to {} characters (was {})", kColumnNames[i], kMaxFieldChars, chars);
  }
  return cut;
}
const std::string& SongRecord::field(Column c) const { return FieldOf(*this, c); }

std::ostream& operator<<(std::ostream& out, const SongRecord& row) {
  for (std::size_t i = 0; i < kColumnCount; ++i) out << (i == 0 ? "" : "|") << row.field(i);
  return out;
}

std::size_t ColumnIndex(std::string_view name) {
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    if (kColumnNames[i] == name) return i;
  }
  // Reached only when no exact name matched, so an exact match wins over a case-insensitive one.
  for (std::size_t i = 0; i < kColumnCount; ++i) {
    const auto known = kColumnNames[i];
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < known.size() && same; ++k) same = AsciiLower(known[k]) == AsciiLower(name[k]);
    if (same) return i;
  }
  return kColumnCount;
}

}  // namespace vocari::catalogue
