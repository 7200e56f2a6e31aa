// The picker strips driven by the menu keys: what each lists and in which order, where the
// cursor starts and how the arrow keys move it, Enter on empty cells, and the long lists
// that outgrow the design grids.
#include <fmt/format.h>

#include "menu_fixture.h"
#include "util/utf8.h"

namespace vocari::menu {
namespace {

using Cells = std::vector<std::string>;

// Reads row r cell by cell across every column, so a whole row can be compared with one Cells
// literal; unfilled cells come back as "".
Cells RowOf(const Picker& p, std::size_t r) {
  Cells cells;
  for (std::size_t c = 0; c < p.columns(); ++c) cells.push_back(p.cell(r, c));
  return cells;
}

// Male singers of six surnames, one of them with two songs, and a female singer.
std::vector<catalogue::SongRecord> SurnameSongs() {
  // The three 林三 songs and 丑's singer 林, a bare surname, feed the singer-list test. The blank
  // singer of 10013 and 乙團 make up the 團 group that the empty-cell test opens.
  return {M("10001", "甲", "國語", "黃一", "男"),   M("10002", "乙", "國語", "陳二", "男"),
          M("10003", "丙", "國語", "林三", "男"),   M("10004", "丁", "國語", "李四", "男"),
          M("10005", "戊", "國語", "王五", "男"),   M("10006", "己", "國語", "丁六", "男"),
          M("10007", "庚", "國語", "王五", "男唱"), M("10008", "辛", "國語", "張七", "女"),
          M("10009", "壬", "國語", "林三", "男"),   M("10010", "癸", "國語", "林一", "男"),
          M("10011", "子", "國語", "林三", "男"),   M("10012", "丑", "國語", "林", "男"),
          M("10013", "寅", "國語", "   ", "團"),    M("10014", "卯", "國語", "乙團", "團")};
}

// Opens the surname picker of the group `right` steps right of 男唱.
void OpenSurnames(MenuFixture& fx, int right = 0) {
  // Ctrl+A opens the top menu. Down is then pressed until top item 1 is highlighted, instead of a
  // fixed count of presses.
  fx.press("Ctrl+A");
  while (fx.m().top_index() != 1) fx.press("Down");  // 歌星點歌
  fx.press("Enter");
  // Each Right steps one group on. Elsewhere in this file, right = 3 reaches 團體 and right = 1
  // reaches the group whose only surname is 陳.
  for (int i = 0; i < right; ++i) fx.press("Right");
  fx.press("Enter");
  ASSERT_EQ(fx.state(), State::SurnamePicker);
}

TEST(SingerPickers, SurnamesComeInStrokeOrderWithTheCursorInTheMiddleOfTheFirstRow) {
  MenuFixture fx(SurnameSongs());
  OpenSurnames(fx);
  const Picker& p = fx.m().frmSinger;
  ASSERT_TRUE(p.Visible());
  // Byte order would put 李 and 林 before 王.
  EXPECT_EQ(RowOf(p, 0), (Cells{"丁", "王", "李", "林", "陳", "黃", "", "", "", "", ""}));
  // Six surnames fill only part of the first row, but the grid keeps its design height of 31 rows.
  EXPECT_EQ(p.rows(), 31u);
  EXPECT_EQ(p.row(), 0u);
  // Column 5 is the middle of the eleven columns (0 to 10). Here it also holds the sixth and last
  // surname, 黃, which the zoom repeats.
  EXPECT_EQ(p.col(), 5u);
  EXPECT_EQ(p.Zoom().text(), "黃");
  // Opening a group stores its sex on the form, where MDBSex later reads it.
  EXPECT_EQ(fx.f().SingerSex, "男");
}

TEST(SingerPickers, SingersOfASurnameAreListedOnceInStrokeOrderAndEnterListsTheirSongs) {
  MenuFixture fx(SurnameSongs());
  OpenSurnames(fx);
  // From the start at column 5 (黃), two Lefts reach column 3, which holds 林 in the row 丁 王 李 林 陳
  // 黃.
  fx.keys({"Left", "Left", "Enter"});  // 林
  EXPECT_EQ(fx.f().SingerName, "林");
  EXPECT_EQ(fx.state(), State::SingerPicker);
  EXPECT_EQ(fx.f().lblTitleMenu.text(), "歌手");
  EXPECT_FALSE(fx.m().frmSinger.Visible());
  const Picker& p = fx.m().FrmSinger2;
  ASSERT_TRUE(p.Visible());
  // The singer picker is two columns wide and fills row by row: 林, then 林一, then 林三.
  EXPECT_EQ(RowOf(p, 0), (Cells{"林", "林一"}));
  EXPECT_EQ(RowOf(p, 1), (Cells{"林三", ""})) << "a singer with three songs is listed once";
  // Three singers fill less than two rows, but the grid keeps its design height of 26 rows.
  EXPECT_EQ(p.rows(), 26u);
  // Unlike the surname strip, this picker's cursor starts on its first cell.
  EXPECT_EQ(p.Zoom().text(), "林");
  // Down from row 0, column 0 lands on 林三, the first cell of row 1.
  fx.keys({"Down", "Enter"});
  EXPECT_EQ(fx.f().SingerName, "林三");
  EXPECT_EQ(fx.state(), State::SingerList);
  EXPECT_EQ(fx.list_codes(), (Cells{"10011", "10009", "10003"})) << "子 壬 丙 in stroke order";
  EXPECT_FALSE(p.Visible());
}

TEST(SingerPickers, EmptyCellsChooseNothingAndBlankSingersAreNeverListed) {
  MenuFixture fx(SurnameSongs());
  OpenSurnames(fx, 3);  // 團體: a blank singer and 乙團
  const Picker& surnames = fx.m().frmSinger;
  // The singer "   " gives a blank surname, which takes cell 0 ahead of 乙.
  EXPECT_EQ(RowOf(surnames, 0)[0], "") << "the blank singer's surname is blank";
  EXPECT_EQ(RowOf(surnames, 0)[1], "乙");
  EXPECT_EQ(surnames.current_text(), "") << "the start cell lies past the two surnames";
  // Enter on an empty surname cell still opens the singer picker, with an empty SingerName and
  // nothing to list.
  fx.press("Enter");
  EXPECT_EQ(fx.f().SingerName, "");
  const Picker& singers = fx.m().FrmSinger2;
  ASSERT_TRUE(singers.Visible());
  EXPECT_EQ(singers.filled(), 0u) << "the blank singer is left out";
  // With no singers the cursor sits on an empty cell. Enter hides the picker but searches nothing,
  // so the state stays SingerPicker.
  fx.press("Enter");
  EXPECT_EQ(fx.state(), State::SingerPicker) << "an empty singer runs no search";
  EXPECT_FALSE(singers.Visible());
  // Esc from the singer state returns to the surname strip and shows it again.
  fx.press("Esc");
  EXPECT_EQ(fx.state(), State::SurnamePicker);
  EXPECT_TRUE(surnames.Visible());
}

// Fifteen surnames: a full first row of eleven and four on the second.
std::vector<catalogue::SongRecord> ManySurnames(std::size_t count) {
  // Each record gets a distinct surname: the code point 0x5000 + 3i followed by 某, with sex 男. So
  // count records give count male surnames, each with one singer and one song.
  std::vector<catalogue::SongRecord> rows;
  for (std::size_t i = 0; i < count; ++i) {
    std::string surname;
    text::append_utf8(surname, static_cast<char32_t>(0x5000 + 3 * i));
    // The code is zero-padded to five digits: i = 7 gives "10007". For 400 rows the codes run from
    // 10000 to 10399, clear of the 20000 series added below.
    rows.push_back(M(fmt::format("{:05d}", 10000 + i), "歌", "國語", surname + "某", "男"));
  }
  return rows;
}

TEST(SingerPickers, ArrowKeysMoveAlongRowsOnToTheNextAndNeverPastTheLastSurname) {
  const struct {
    std::vector<const char*> keys;
    std::size_t row, col;
    const char* why;
  } cases[] = {
      {{}, 0, 5, "start"},
      {{"Right", "Right", "Right", "Right", "Right", "Right"}, 1, 0, "Right at the row end goes on to the next row"},
      {{"Right", "Right", "Right", "Right", "Right", "Right", "Left"}, 0, 10, "Left at a row start goes back"},
      {{"Left", "Left", "Left", "Left", "Left", "Left"}, 0, 0, "Left on the first cell stays"},
      {{"Down"}, 1, 3, "Down into the part-filled row lands on its last surname"},
      {{"Down", "Right"}, 1, 3, "Right on the last surname stays"},
      {{"Down", "Down"}, 1, 3, "Down on the last row stays"},
      {{"Left", "Left", "Left", "Down"}, 1, 2, "Down keeps the column"},
      {{"Left", "Left", "Left", "Down", "Up"}, 0, 2, "Up keeps the column"},
      {{"Up"}, 0, 5, "Up on the first row stays"},
      {{"PageDown"}, 1, 3, "Page Down moves one row"},
  };
  // Each case builds a new fixture, so its keys start from the opening cursor at row 0, column 5.
  // The fifteen surnames give eleven cells in row 0 and columns 0 to 3 in row 1.
  for (const auto& c : cases) {
    MenuFixture fx(ManySurnames(15));
    OpenSurnames(fx);
    for (const char* k : c.keys) fx.press(k);
    const Picker& p = fx.m().frmSinger;
    EXPECT_EQ(p.row(), c.row) << c.why;
    EXPECT_EQ(p.col(), c.col) << c.why;
    // After every key sequence the zoom must show the cell under the cursor.
    EXPECT_EQ(p.Zoom().text(), p.current_text()) << c.why;
  }
}

TEST(SingerPickers, TheFourHundredthSurnameAndTheSixtiethSingerCanBeReached) {
  auto rows = ManySurnames(400);
  for (std::size_t i = 0; i < 60; ++i) {
    std::string name = "陳";
    // Adding 7i to 0x4E00 gives sixty different second characters. Each 陳 name is therefore a
    // separate singer with one song.
    text::append_utf8(name, static_cast<char32_t>(0x4E00 + 7 * i));
    rows.push_back(M(fmt::format("{:05d}", 20000 + i), "歌", "國語", name, "女"));
  }
  MenuFixture fx(rows);
  OpenSurnames(fx);
  const Picker& surnames = fx.m().frmSinger;
  EXPECT_EQ(surnames.filled(), 400u);
  // 400 / 11 gives 36 full rows (396 surnames) plus a row of four, so 37 rows.
  EXPECT_EQ(surnames.rows(), 37u) << "the grid grows past its 31 rows";
  // Forty presses are more than the 36 moves needed; the extra Downs stay on the last row. The
  // move into that row clamps column 5 to column 3, its fourth and last filled cell.
  for (int i = 0; i < 40; ++i) fx.press("Down");
  EXPECT_EQ(surnames.row(), 36u);
  EXPECT_EQ(surnames.col(), 3u);
  EXPECT_NE(surnames.current_text(), "");
  const std::string last = surnames.current_text();
  fx.press("Enter");
  EXPECT_EQ(fx.f().SingerName, last);
  // The last surname has one singer (surname plus 某), so the singer picker holds one name.
  EXPECT_EQ(fx.m().FrmSinger2.filled(), 1u);

  MenuFixture women(rows);
  OpenSurnames(women, 1);
  // Five Lefts move the cursor from its start at column 5 onto the single surname at column 0.
  women.keys({"Left", "Left", "Left", "Left", "Left", "Enter"});  // 陳, the only female surname
  const Picker& singers = women.m().FrmSinger2;
  ASSERT_EQ(singers.filled(), 60u);
  // Sixty singers in two columns need 30 rows.
  EXPECT_EQ(singers.rows(), 30u) << "the grid grows past its 26 rows";
  // 29 Downs reach row 29. Right then takes column 1, cell 29 × 2 + 1 = 59 counting from 0, which
  // is the sixtieth singer.
  for (int i = 0; i < 29; ++i) women.press("Down");
  women.press("Right");
  EXPECT_EQ(singers.row(), 29u);
  EXPECT_EQ(singers.col(), 1u);
  const std::string sixtieth = singers.current_text();
  women.press("Enter");
  EXPECT_EQ(women.f().SingerName, sixtieth);
  EXPECT_EQ(women.state(), State::SingerList);
  EXPECT_EQ(women.list_codes().size(), 1u);
}

TEST(SingerPickers, ClickingElsewhereOrDoubleClickingTheStripClosesItWithoutAChoice) {
  MenuFixture fx(SurnameSongs());
  OpenSurnames(fx);
  Picker& p = fx.m().frmSinger;
  int strip_y = -1;
  // Scans down the column x = 400 for the first point inside the picker, so the test does not
  // hard-code the strip's layout. strip_y stays -1 if no point is found.
  for (int y = 0; y < 600 && strip_y < 0; ++y)
    if (p.contains(400, y)) strip_y = y;
  ASSERT_GT(strip_y, 100) << "the strip lies below the menu titles";
  // Builds an input event of the given type at the point found on the strip.
  const auto on_strip = [&](InputEvent::Type t) {
    InputEvent e;
    e.type = t;
    e.x = 400;
    e.y = strip_y;
    return e;
  };
  fx.f().on_input(on_strip(InputEvent::Type::Click));
  EXPECT_TRUE(p.Visible()) << "a click on the strip does nothing";
  fx.f().on_input(on_strip(InputEvent::Type::DblClick));
  EXPECT_FALSE(p.Visible());
  EXPECT_EQ(fx.f().SingerName, "");

  OpenSurnames(fx);
  ASSERT_TRUE(p.Visible());
  InputEvent away = on_strip(InputEvent::Type::Click);
  // The same click moved down to y = 500 is expected to fall outside the strip and close it.
  away.y = 500;
  fx.f().on_input(away);
  EXPECT_FALSE(p.Visible());
  // The state is still SurnamePicker, but the strip is hidden, so Enter picks nothing.
  fx.press("Enter");
  EXPECT_EQ(fx.state(), State::SurnamePicker) << "Enter has no picker to act on";
  EXPECT_EQ(fx.f().SingerName, "");
}

TEST(PhoneticPicker, SymbolsSitInTheirGridPlacesAndEmptyCellsDoNothing) {
  MenuFixture fx;
  fx.keys({"Ctrl+A", "Down", "Down", "Enter"});
  ASSERT_EQ(fx.state(), State::PhoneticPicker);
  const Picker& p = fx.m().frmPhonSong;
  ASSERT_TRUE(p.Visible());
  EXPECT_EQ(RowOf(p, 0), (Cells{"ㄅ", "ㄆ", "ㄇ", "ㄈ", "ㄉ", "ㄊ", "ㄋ", "ㄌ", "ㄍ", "ㄎ", "ㄏ"}));
  EXPECT_EQ(RowOf(p, 3), (Cells{"ㄣ", "ㄤ", "ㄥ", "ㄦ", "", "", "", "", "", "", ""}));
  EXPECT_EQ(RowOf(p, 6), (Cells{"W", "X", "Y", "Z", "", "", "", "", "", "", ""}));
  EXPECT_EQ(RowOf(p, 7), (Cells{"０", "１", "２", "３", "４", "５", "６", "７", "８", "９", "無"}));
  EXPECT_EQ(p.rows(), 9u);
  EXPECT_EQ(p.Zoom().text(), "ㄊ");

  // Every one of the 74 symbols is reached by Right from the first cell.
  Cells reached;
  // Five Lefts take the cursor from ㄊ at column 5 to ㄅ at column 0.
  for (int i = 0; i < 5; ++i) fx.press("Left");
  // 88 is 8 rows × 11 cells, so the loop samples every cell of rows 0 to 7 once. Getting exactly
  // 74 symbols shows that Right steps through empty cells rather than skipping them, and that the
  // last press, on 無, does not move.
  for (int i = 0; i < 88; ++i) {
    if (!p.current_text().empty()) reached.push_back(p.current_text());
    fx.press("Right");
  }
  // Rows 0 to 3 hold 11 × 3 + 4 = 37 symbols, rows 4 to 6 hold 11 × 2 + 4 = 26 letters, and row 7
  // holds 11.
  EXPECT_EQ(reached.size(), 37u + 26u + 11u);
  EXPECT_EQ(reached.back(), "無");
  EXPECT_EQ(p.row(), 7u) << "Right on the last cell stays";
  EXPECT_EQ(p.col(), 10u);

  // From column 5, three Downs reach row 3 and six reach row 6. Both cells lie past the four
  // filled cells of their row. The preset "x" shows that Enter on an empty cell leaves PhonInitial
  // alone and the picker open.
  for (const int down : {3, 6}) {
    MenuFixture again;
    again.keys({"Ctrl+A", "Down", "Down", "Enter"});
    again.f().PhonInitial = "x";
    for (int i = 0; i < down; ++i) again.press("Down");
    EXPECT_EQ(again.m().frmPhonSong.current_text(), "") << "row " << down;
    again.press("Enter");
    EXPECT_EQ(again.state(), State::PhoneticPicker) << "row " << down;
    EXPECT_TRUE(again.m().frmPhonSong.Visible()) << "row " << down;
    EXPECT_EQ(again.f().PhonInitial, "x") << "row " << down;
  }
}

TEST(PhoneticPicker, ASymbolWithoutSongsReopensThePickerAndOneWithSongsListsThem) {
  MenuFixture fx;
  // Two Lefts from the ㄊ start at column 5 reach ㄈ at column 3.
  fx.keys({"Ctrl+A", "Down", "Down", "Enter", "Left", "Left", "Enter"});  // ㄈ: no song
  EXPECT_EQ(fx.f().PhonInitial, "ㄈ");
  EXPECT_EQ(fx.state(), State::PhoneticPicker);
  const Picker& p = fx.m().frmPhonSong;
  EXPECT_TRUE(p.Visible());
  EXPECT_EQ(p.Zoom().text(), "ㄊ") << "built anew, the cursor back on its start";
  // Down keeps column 5 on row 1, and three Lefts bring the cursor to column 2.
  fx.keys({"Down", "Left", "Left", "Left", "Enter"});  // ㄒ
  EXPECT_EQ(fx.f().PhonInitial, "ㄒ");
  EXPECT_EQ(fx.state(), State::PhoneticList);
  EXPECT_EQ(fx.list_codes(), (Cells{"10001"}));
  // Enter on the only listed song queues its code.
  fx.press("Enter");
  EXPECT_EQ(fx.f().queue.LstSong, (Cells{"10001"}));
}

}  // namespace
}  // namespace vocari::menu
