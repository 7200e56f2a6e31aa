// The category searches: bound queries over the catalogue, the rows into the result grid
// sorted by title, the snapshot and the first page of five.
#include "app/form1.h"
#include "catalogue/text.h"
#include "menu/menus.h"

namespace vocari::menu {

using catalogue::CharCount;
using catalogue::FirstChars;
using catalogue::LeadingNumber;
using catalogue::SongRecord;
using catalogue::TrimBlanks;

void Menus::FinishSearch(std::vector<SongRecord> rows, bool /*hide_grid*/) {
  auto& cat = f_.catalogue;
  // The rows are complete before the snapshot takes them; keys handled while the snapshot
  // lets events run see the whole new list, never a part of it.
  cat.SetData1Rows(std::move(rows));
  SortResultGrid();
  cat.SnapshotResultGrid();
  PlayNumberWord();
}

void Menus::SortResultGrid() {
  try {
    order_.Sort(f_.catalogue.MSFlexGrid1);
    f_.catalogue.MoveData1ToGridRow();
  } catch (const std::exception&) {
    // A failed sort leaves the rows in query order.
  }
}

void Menus::PlayNumberWord() {
  try {
    f_.catalogue.SearchNumMDB();
  } catch (const std::exception&) {
  }
}

void Menus::MDBFind() {
  trap("MDBFind", [&] {
    auto& cat = f_.catalogue;
    if (!cat.Data2HasRows()) return;
    CatalogueStore& store = *cat.store();
    const std::string title = f_.lblTitleMenu.text();
    std::vector<SongRecord> rows;
    if (title != "拼音") {
      TxtFindLang = title;
      const std::string count(TrimBlanks(TxtFindLang2));
      if (count == "多" || LeadingNumber(count) > 9)
        rows = store.FindByLanguageLongTitles(TxtFindLang, count);
      else
        rows = store.FindByLanguageAndCount(TxtFindLang, LeadingNumber(count));
    } else {
      TxtFindLang = f_.PhonInitial;
      rows = store.FindByNote(TxtFindLang);
    }
    FinishSearch(std::move(rows), true);
  });
}

void Menus::MDBSex() {
  bool failed = true;
  trap("MDBSex", [&] {
    if (f_.SingerSex.empty() || f_.SingerName.empty()) {
      failed = false;
      return;
    }
    CatalogueStore* store = f_.catalogue.store();
    if (!store) throw CatalogueError("no catalogue");
    const std::string name(TrimBlanks(f_.SingerName));
    // Singer fields are compared on their first six characters only when the name is longer.
    auto rows = CharCount(name) <= 6
                    ? store->FindBySinger(f_.SingerSex, name, SingerMatch::Whole)
                    : store->FindBySinger(f_.SingerSex, TrimBlanks(FirstChars(name, 6)), SingerMatch::FirstSix);
    FinishSearch(std::move(rows), false);
    failed = false;
    if (state_ != State::SingerList) transition(State::SingerList);
  });
  if (failed) {
    CloseWordPanel();
    f_.catalogue.CloseWordNum();
  }
}

void Menus::MDBFindLove() {
  trap("MDBFindLove", [&] {
    const auto category = TrimBlanks(LoveListCategory);
    const long long value = LeadingNumber(category);
    if (category.empty() || value == 0 || (value > 4 && value != 99)) return;
    if (!f_.catalogue.Data2HasRows() || !f_.lblTitleMenu.Visible()) return;
    // The bar stores "1" for the category shown as "01".
    FinishSearch(f_.catalogue.store()->FindByLoveSong(std::to_string(value)), true);
    if (state_ != State::LoveList) transition(State::LoveList);
  });
}

void Menus::MDBPhon() {
  trap("MDBPhon", [&] {
    const std::string symbol(FirstChars(f_.PhonInitial, 1));
    if (!f_.catalogue.Data2HasRows() || !f_.lblTitleMenu.Visible()) return;
    FinishSearch(f_.catalogue.store()->FindByNote(symbol), true);
    if (f_.catalogue.MSFlexGrid1.rows() == 0) {
      // Nothing starts with the symbol: the picker comes back, built anew.
      if (state_ == State::PhoneticPicker) frmPhonSong.Unload();
      transition(State::PhoneticPicker);
    } else if (state_ != State::PhoneticList) {
      transition(State::PhoneticList);
    }
  });
}

}  // namespace vocari::menu
