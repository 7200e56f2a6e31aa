#pragma once
// One row of the song catalogue. The first eight fields are the song record that the
// queue, the status line and playback carry; the last two are only used by searches.
#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vocari::catalogue {

// Column positions of the table, in its stored order (random play and the result
// grid read fields by position).
enum class Column : std::size_t {
  KtvCode = 0,
  KtvName,
  Singer,
  KtvChannel,
  Sex,
  Lang,
  Num,
  KtvPath,
  LoveSong,
  KtvNote,
};

inline constexpr std::size_t kColumnCount = 10;
// Number of fields that make up the song record proper (code .. path).
inline constexpr std::size_t kRecordFieldCount = 8;

inline constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "KtvCode", "KtvName", "Singer", "KtvChannel", "Sex", "Lang", "Num", "KtvPath", "LoveSong", "KtvNote"};

struct SongRecord {
  std::string code;       // KtvCode: five decimal digits as text
  std::string title;      // KtvName
  std::string singer;     // Singer
  std::string channel;    // KtvChannel: 左, 右 or 立體
  std::string sex;        // Sex: first character is the singer group
  std::string lang;       // Lang
  std::string num;        // Num: character count of the title, as text
  std::string path;       // KtvPath: empty when the file is not on this machine
  std::string love_song;  // LoveSong: "0" none, "1".."4" or "99"
  std::string note;       // KtvNote: phonetic initial of the title

  std::string& field(Column c);
  const std::string& field(Column c) const;
  std::string& field(std::size_t index) { return field(static_cast<Column>(index)); }
  const std::string& field(std::size_t index) const { return field(static_cast<Column>(index)); }

  bool operator==(const SongRecord&) const = default;
};

// The ten fields, "|"-separated (test messages, diagnostics).
std::ostream& operator<<(std::ostream& out, const SongRecord& row);

// Cuts every field of the row to kMaxFieldChars characters (catalogue/text.h). Returns what
// was cut, for a warning ("KtvName cut to 255 characters (was 100000)"; several joined by
// "; "), or empty text when the row was short enough.
std::string CapFieldLengths(SongRecord& row);

// Index of a column by its name (exact, then ASCII case-insensitive); kColumnCount when unknown.
std::size_t ColumnIndex(std::string_view name);

}  // namespace vocari::catalogue
