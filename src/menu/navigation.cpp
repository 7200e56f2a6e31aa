// Moving the highlight of the open panel, the row of a result list, or a picker's cursor.
#include "app/form1.h"
#include "menu/menus.h"

namespace vocari::menu {

namespace {

// Wraps an index round the inclusive range first..last. The second modulo is needed because C++
// keeps the sign of a negative remainder: with i 0, step -1 and range 0..5, n is 6 and (0 - 1) % 6
// is -1, so (-1 + 6) % 6 gives 5 and Up from the first item lands on the last.
int wrap(int i, int step, int first, int last) {
  const int n = last - first + 1;
  return first + ((i - first + step) % n + n) % n;
}

// Word-count values of LblWord(1..10).
const char* kWordCounts[] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "多"};
// Singer groups: TxtSexFind and the subtitle.
const char* kGroupValue[] = {"男", "女", "合", "團"};
const char* kGroupTitle[] = {"男星", "女星", "合唱", "團體"};
// What the favourites bar's items store.
const char* kLoveValue[] = {"99", "1", "2", "3", "4", "0"};

}  // namespace

// Up and Down: the top menu wraps; a list moves one row; a picker moves its cursor.
void Menus::UpDown(int step, const char* procedure) {
  // While Frame1 is visible the key does nothing at all, and InsertAllowed is left as it was.
  if (f_.Frame1.Visible()) return;
  f_.InsertAllowed = false;
  trap(procedure, [&] {
    switch (state_) {
      case State::TopMenu:
        // Moving the top-menu highlight empties TxtFindLang before the new index is placed.
        TxtFindLang.clear();
        top_ = wrap(top_, step, 0, 5);
        place_highlights();
        break;
      case State::SurnamePicker: step > 0 ? frmSinger.MoveDown() : frmSinger.MoveUp(); break;
      // Up always reaches the singer picker, but Down moves only when the current cell has text.
      case State::SingerPicker:
        if (step < 0)
          FrmSinger2.MoveUp();
        else if (!FrmSinger2.current_text().empty())
          FrmSinger2.MoveDown();
        break;
      case State::PhoneticPicker: step > 0 ? frmPhonSong.MoveDown() : frmPhonSong.MoveUp(); break;
      case State::LovePicker: step > 0 ? FrmLoveSong.MoveDown() : FrmLoveSong.MoveUp(); break;
      default:
        // Panels that are not lists fall through here, and Up and Down leave them unchanged.
        if (IsList(state_)) MoveListRow(step);
        break;
    }
  });
}

// An empty grid is left alone. Otherwise the row is moved first, then TxtSongCode is copied into
// TxtFindLang and the title caption, and only then does SearchNumMDB run.
void Menus::MoveListRow(int step) {
  auto& grid = f_.catalogue.MSFlexGrid1;
  if (grid.rows() == 0) return;
  grid.set_current_row(grid.current_row() + step);  // held at the first and last row
  TxtFindLang = f_.catalogue.TxtSongCode;
  f_.LblTitle.set_Caption(f_.catalogue.TxtSongCode);
  f_.catalogue.SearchNumMDB();
}

void Menus::LeftRight(int step, const char* procedure) {
  if (f_.Frame1.Visible()) return;
  f_.InsertAllowed = false;
  trap(procedure, [&] {
    switch (state_) {
      case State::LanguagePanel:
        lang_ = wrap(lang_, step, 0, 7);
        TxtFindLang = f_.LblLang(static_cast<std::size_t>(lang_)).text();
        f_.lblTitleMenu.set_Caption(TxtFindLang);
        break;
      case State::FunctionPanel:
        // The LblTitle3 caption is hidden unless the function being left is 接唱.
        if (SelectedFunction != "接唱") f_.LblTitle3.set_Visible(false);
        function_ = wrap(function_, step, 0, 11);
        SelectedFunction = f_.LblOnOff(static_cast<std::size_t>(function_)).text();
        break;
      case State::WordPanel:
        // Word counts use indices 1..10, so the empty entry 0 of kWordCounts is never reached. For
        // example, stepping right from 10 (多) gives (10 - 1 + 1) % 10 = 0, which lands on 1.
        word_ = wrap(word_, step, 1, 10);
        TxtFindLang2 = kWordCounts[word_];
        f_.lblTitleMenu2.set_Caption(TxtFindLang2 + "字部");
        break;
      case State::SingerGroupPanel:
        // The subtitle is not re-shown while a typed digit has hidden the titles.
        if (!titles_hidden_) f_.lblTitleMenu2.set_Visible(true);
        sex_ = wrap(sex_, step, 0, 3);
        TxtSexFind = kGroupValue[sex_];
        f_.lblTitleMenu2.set_Caption(kGroupTitle[sex_]);
        f_.SingerSex = FirstCharOfTitle2();
        break;
      case State::SurnamePicker:
        step > 0 ? frmSinger.MoveRight() : frmSinger.MoveLeft();
        f_.SingerSex = FirstCharOfTitle2();
        break;
      case State::SingerPicker: step > 0 ? FrmSinger2.MoveRight() : FrmSinger2.MoveLeft(); break;
      case State::LovePicker: step > 0 ? FrmLoveSong.MoveRight() : FrmLoveSong.MoveLeft(); break;
      case State::PhoneticPicker: step > 0 ? frmPhonSong.MoveRight() : frmPhonSong.MoveLeft(); break;
      // The exit choices do not wrap. A step that would leave 0..2 changes neither ExitChoice nor
      // the dialog.
      case State::ExitDialog: {
        const int next = f_.ExitChoice + step;
        if (next >= 0 && next <= 2) {
          f_.ExitChoice = static_cast<std::int16_t>(next);
          frmExitMSG.ShowChoice(next);
        }
        break;
      }
      case State::LoveBar:
        // The bar's index wraps over 0..5. For example, index 0 stores "99" and index 5 stores
        // "0".
        love_ = wrap(love_, step, 0, 5);
        love_bar.LoveSaveCategory = kLoveValue[love_];
        break;
      default: break;
    }
    // This runs after every state's case, including those that moved nothing.
    place_highlights();
  });
}

// Page Up and Page Down: five rows through a list; one row of a singer picker.
void Menus::Page(int step, const char* procedure) {
  if (f_.Frame1.Visible()) return;
  f_.InsertAllowed = false;
  trap(procedure, [&] {
    switch (state_) {
      case State::SurnamePicker:
        // The surname picker pages only once SingerSex is set. The return ends only the lambda.
        if (!f_.SingerSex.empty()) step > 0 ? frmSinger.MoveDown() : frmSinger.MoveUp();
        return;
      case State::SingerPicker: step > 0 ? FrmSinger2.MoveDown() : FrmSinger2.MoveUp(); return;
      default: break;
    }
    if (!IsList(state_)) return;
    auto& cat = f_.catalogue;
    // A page is five rows. From row 3, Page Up asks for row -2, which is refused and counted; the
    // list does not stop at row 0.
    const long row = cat.MSFlexGrid1.current_row() + 5L * step;
    if (row < 0 || row >= static_cast<long>(cat.MSFlexGrid1.rows())) {
      // A page past either end is refused: the list stays where it is.
      ++refused_pages;
      return;
    }
    cat.MSFlexGrid1.set_current_row(row);
    // Only Page Down lets pending events run, between moving the row and reading the snapshot.
    if (step > 0) f_.DoEvents();
    // The song code comes from column 0 of the new row in the snapshot, or is empty if that cell
    // is missing. TxtSongCode is set only after the page has been shown.
    const std::string code = cat.snapshot().at(row, 0).value_or("");
    TxtFindLang = code;
    cat.ShowResultPage();
    cat.TxtSongCode = code;
  });
}

}  // namespace vocari::menu
