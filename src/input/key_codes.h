#pragma once
// The optional key-code file of the install folder: "KeyCode.MDB" (Access, table KeyCode) or
// the plain-text alternative "KeyCode.csv" with the same three columns: a label of the file's
// own, the virtual-key number and the modifier flags (Alt 1, Ctrl 2, Shift 4). Row i gives
// the key of action code i; rows after the 64th are not read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/hotkey_table.h"
#include "platform/access_tables.h"

namespace vocari::input {

struct KeyCodeFile {
  enum class Kind { Access, Csv };
  Kind kind;
  std::filesystem::path path;
};

// The key-code file of the folder (names matched without regard to case), the Access file
// first; nullopt when there is none.
std::optional<KeyCodeFile> find_key_code_file(const std::filesystem::path& install_folder);

// The 16-bit number in a cell: decimal, or hexadecimal after "0x" or "&H"; blanks around
// it are allowed. nullopt for anything else, including numbers out of range.
std::optional<std::int16_t> parse_key_cell(std::string_view cell);

// Fills the table from rows read in order. A cell that is missing or no number leaves its
// entry 0; missing rows leave their codes without a key.
CustomKeyTable custom_key_table(const std::vector<AccessRow>& rows);

// In a key-code CSV file the label column may name the row's operation (the names of the
// operation table; "digit" for the digit keys). A label written as a name, an ASCII word such
// as "VolumeUp", must be the name of its row's operation: a name not in the table, or the
// name of another code's operation, refuses the row (its code gets no key). Other labels (a
// number, words with blanks, Chinese text) are the file's own and are not checked. Returns
// one message per refused row, naming the label.
std::vector<std::string> refuse_misnamed_rows(std::vector<AccessRow>& rows);

// The records of a key-code CSV file (UTF-8, a byte-order mark allowed). A first line
// whose key and modifier columns are both no numbers is a header and is left out. Throws
// AccessTableError when the file cannot be read.
std::vector<AccessRow> read_key_code_csv(const std::filesystem::path& file, std::size_t max_rows);

}  // namespace vocari::input
