#include "menu/menu_dump.h"

#include "app/form1.h"

namespace vocari::menu {

void dump_menu(Form1& f, nlohmann::json& j) {
  const Menus& m = f.menus;
  const auto& cat = f.catalogue;
  nlohmann::json page = nlohmann::json::array();
  const long row = cat.MSFlexGrid1.current_row();
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& singer = f.CaptionSongNane(i);
    const auto& title = f.CaptionSongNane(i + 5);
    const std::string code = row < 0 ? "" : cat.snapshot().at(row + static_cast<long>(i), 0).value_or("");
    page.push_back({{"code", title.text().empty() ? "" : code},
                    {"singer", singer.text()},
                    {"title", title.text()},
                    {"visible", title.Visible()}});
  }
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
}

}  // namespace vocari::menu
