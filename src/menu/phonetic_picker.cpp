/*
 * Gives the phonetic picker a fixed grid of symbols and, on Enter, hands the first character of
 * the chosen cell to the phonetic song search.
 */
#include "menu/phonetic_picker.h"

#include <array>

#include "app/form1.h"
#include "catalogue/text.h"
#include "menu/menus.h"

namespace vocari::menu {

namespace {

// The grid is 11 cells wide, for both the layout and each row of kRows.
constexpr std::size_t kColumns = 11;

// clang-format off
const StripLayout kPhoneticLayout{kColumns, 9, 12, 0, 5, {{
    {2220, 8700, 735, 36, 7900, true},
    {2820, 11000, 950, 48, 10000, false},
    {3570, 14200, 1125, 64, 13000, false},
    {2220, 8700, 735, 36, 7125, false},
}}};

// Each row of the grid, left to right from column 0.
const std::array<std::array<const char*, kColumns>, 8> kRows = {{
    {"ㄅ", "ㄆ", "ㄇ", "ㄈ", "ㄉ", "ㄊ", "ㄋ", "ㄌ", "ㄍ", "ㄎ", "ㄏ"},
    {"ㄐ", "ㄑ", "ㄒ", "ㄓ", "ㄔ", "ㄕ", "ㄖ", "ㄗ", "ㄘ", "ㄙ", "ㄧ"},
    {"ㄨ", "ㄩ", "ㄚ", "ㄛ", "ㄜ", "ㄝ", "ㄞ", "ㄟ", "ㄠ", "ㄡ", "ㄢ"},
    {"ㄣ", "ㄤ", "ㄥ", "ㄦ", "", "", "", "", "", "", ""},
    {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"},
    {"L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V"},
    {"W", "X", "Y", "Z", "", "", "", "", "", "", ""},
    {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "無"},
}};
// clang-format on

}  // namespace

PhoneticPicker::PhoneticPicker(Form1& form, Menus& menus) : Picker("frmPhonSong", form, menus, kPhoneticLayout) {}

// The rows are flattened row by row, keeping their empty cells, so cell r * 11 + c is kRows[r][c].
// All 88 cells count as filled and the cursor can land on a blank one.
std::vector<std::string> PhoneticPicker::Symbols() {
  std::vector<std::string> cells;
  for (const auto& row : kRows)
    for (const char* symbol : row) cells.emplace_back(symbol);
  return cells;
}

bool PhoneticPicker::Enter() {
  if (!Visible()) return false;
  // A blank cell leaves the picker open but still counts as handled.
  if (current_text().empty()) return true;
  // The picker is unloaded before the search so that MDBPhon, finding no songs, can show it again
  // rebuilt.
  f_.PhonInitial = std::string(catalogue::FirstChars(current_text(), 1));
  Unload();
  menus_.MDBPhon();
  return true;
}

}  // namespace vocari::menu
