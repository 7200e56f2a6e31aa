/*
 * Writes the menu part of the state dump. Under "menu" go the menu state, the highlight, the
 * search texts, the flags and the five rows of the song page shown. Under "pickers" go each
 * picker's filled grid, cursor and Zoom, with the singer, phonetic and favourites values. It only
 * reads the menus, form and catalogue.
 */
#include "menu/menu_dump.h"

#include <algorithm>

#include "app/form1.h"

namespace vocari::menu {

namespace {

// A picker's grid as far as it is filled (at least the current row), its cursor and Zoom.
nlohmann::json dump_picker(const Picker& p) {
  nlohmann::json rows = nlohmann::json::array();
  // The rows needed for filled() cells, rounded up, but never fewer than the cursor row plus one.
  // For example, 7 cells in 3 columns give 3 rows; with the cursor on row 4 they give 5.
  const std::size_t used = std::max((p.filled() + p.columns() - 1) / p.columns(), p.row() + 1);
  // A hidden picker dumps no rows.
  for (std::size_t r = 0; p.Visible() && r < used; ++r) {
    nlohmann::json cells = nlohmann::json::array();
    for (std::size_t c = 0; c < p.columns(); ++c) cells.push_back(p.cell(r, c));
    rows.push_back(std::move(cells));
  }
  return {{"visible", p.Visible()},
          {"rows", rows},
          {"row", p.row()},
          {"col", p.col()},
          {"Zoom", p.Visible() ? p.Zoom().text() : ""}};
}

}  // namespace

void dump_menu(Form1& f, nlohmann::json& j) {
  const Menus& m = f.menus;
  const auto& cat = f.catalogue;
  nlohmann::json page = nlohmann::json::array();
  const long row = cat.MSFlexGrid1.current_row();
  // Captions 0 to 4 hold the singers and 5 to 9 the titles of the same five page rows.
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& singer = f.CaptionSongNane(i);
    const auto& title = f.CaptionSongNane(i + 5);
    // The code comes from column 0 of snapshot row current_row + i. A negative current row gives
    // no code, and so does an empty cell.
    const std::string code = row < 0 ? "" : cat.snapshot().at(row + static_cast<long>(i), 0).value_or("");
    // The code is blanked where the title caption is empty.
    page.push_back({{"code", title.text().empty() ? "" : code},
                    {"singer", singer.text()},
                    {"title", title.text()},
                    {"visible", title.Visible()}});
  }
  // highlighted_index reports ExitChoice while the exit dialog is open, and the grid row inside a
  // list.
  j["menu"] = {{"state", StateName(m.state())},
               {"beneath", StateName(m.beneath())},
               {"highlighted", m.highlighted_item()},
               {"highlighted_index", m.highlighted_index()},
               {"TxtFindLang", m.TxtFindLang},
               {"TxtFindLang2", m.TxtFindLang2},
               {"TxtSexFind", m.TxtSexFind},
               {"SingerSex", f.SingerSex},
               {"SelectedFunction", m.SelectedFunction},
               {"ExitChoice", f.ExitChoice},
               {"EnterBlocked", f.EnterBlocked},
               {"InsertAllowed", f.InsertAllowed},
               {"list_rows", cat.MSFlexGrid1.rows()},
               {"list_row", row},
               {"page", page},
               {"refused_pages", m.refused_pages}};
  // LoveBarOpen is written as a bool by comparing it with 0.
  j["pickers"] = {{"frmSinger", dump_picker(m.frmSinger)},
                  {"FrmSinger2", dump_picker(m.FrmSinger2)},
                  {"frmPhonSong", dump_picker(m.frmPhonSong)},
                  {"FrmLoveSong", dump_picker(m.FrmLoveSong)},
                  {"SingerSex", f.SingerSex},
                  {"SingerName", f.SingerName},
                  {"PhonInitial", f.PhonInitial},
                  {"LoveListCategory", m.LoveListCategory},
                  {"LoveSaveCategory", m.love_bar.LoveSaveCategory},
                  {"LoveBarOpen", f.LoveBarOpen != 0}};
}

}  // namespace vocari::menu
