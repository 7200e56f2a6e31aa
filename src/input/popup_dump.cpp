/*
 * Writes the popup menu and the about box into the JSON dump. For the menu it records the open
 * state, the area and the highlighted names, plus one record per laid-out entry with its caption
 * and pixel rectangle. For the about box it records visibility and the version and link texts.
 */
#include <nlohmann/json.hpp>

#include "app/form1.h"
#include "input/popup_menu.h"

namespace vocari::input {

void dump_popup(Form1& f, nlohmann::json& j) {
  const PopupMenu& p = f.input.popup;
  const auto entries = popup_entries();
  // Index -1, meaning nothing is highlighted or no submenu is open, becomes an empty name.
  auto name = [&](int i) { return i >= 0 ? std::string(entries[static_cast<std::size_t>(i)].name) : std::string(); };
  nlohmann::json shown = nlohmann::json::array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Rect r = p.entry_rect(i);
    // A zero width means the entry is not laid out: the menu is hidden or its submenu is closed.
    if (r.w <= 0) continue;
    shown.push_back({{"name", entries[i].name},
                     {"caption", entries[i].caption},
                     {"x", r.x},
                     {"y", r.y},
                     {"width", r.w},
                     {"height", r.h}});
  }
  const Rect a = p.area();
  j["popup"] = {{"visible", p.Visible()},
                {"x", a.x},
                {"y", a.y},
                {"width", a.w},
                {"height", a.h},
                {"highlighted", name(p.highlighted())},
                {"submenu", name(p.open_submenu())},
                {"submenu_highlighted", name(p.sub_highlighted())},
                {"items", shown}};
  j["about_box"] = {{"visible", f.input.about.Visible()},
                    {"version", f.input.about.version.text()},
                    {"link", f.input.about.link.text()}};
}

}  // namespace vocari::input
