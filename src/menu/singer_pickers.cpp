// The surname and singer pickers: their catalogue lists, sizes and Enter.
#include "menu/singer_pickers.h"

#include <algorithm>

#include "app/form1.h"
#include "catalogue/text.h"
#include "menu/menus.h"

namespace vocari::menu {

namespace {

using catalogue::FirstChars;
using catalogue::TrimBlanks;

// The error number the log shows for a catalogue that fails while a picker loads.
constexpr int kDatabaseError = 3000;

// clang-format off
const StripLayout kSurnameLayout{11, 31, 12, 0, 5, {{
    {2220, 8700, 735, 24, 7900, false},
    {2820, 11000, 950, 36, 10000, false},
    {3570, 14200, 1125, 48, 13000, false},
    {2220, 8700, 735, 24, 7125, false},
}}};
const StripLayout kSingerLayout{2, 26, 2, 0, 0, {{
    {2220, 7500, 735, 24, 7250, true},
    {2820, 11700, 950, 36, 10900, true},
    {3570, 14400, 1125, 48, 14100, true},
    {4170, 18400, 1325, 64, 18000, true},
}}};
// clang-format on

bool IsGroup(std::string_view group) { return group == "男" || group == "女" || group == "合" || group == "團"; }

}  // namespace

void SortForPicker(const util::Collator& collator, std::vector<std::string>& entries) {
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(entries.size());
  for (std::string& e : entries) keyed.emplace_back(collator.SortKey(e), std::move(e));
  std::sort(keyed.begin(), keyed.end());
  entries.clear();
  for (auto& [key, e] : keyed)
    if (entries.empty() || entries.back() != e) entries.push_back(std::move(e));
}

// A failing catalogue leaves the list as far as it was filled (here: empty) and is logged.
template <typename Query>
std::vector<std::string> LoadList(Form1& f, const char* tag, Query&& query) {
  try {
    if (CatalogueStore* store = f.catalogue.store()) return query(*store);
  } catch (const CatalogueError& e) {
    f.errors.raise(kDatabaseError, e.what());
    f.LogError(tag);
  }
  return {};
}

SurnamePicker::SurnamePicker(Form1& form, Menus& menus) : Picker("frmSinger", form, menus, kSurnameLayout) {}

std::vector<std::string> SurnamePicker::Fill() {
  const std::string group = f_.SingerSex;
  if (!IsGroup(group)) return {};
  auto surnames =
      LoadList(f_, "FrmSinger_SingerAddrecord", [&](CatalogueStore& store) { return store.ListSurnames(group); });
  SortForPicker(menus_.title_order().collator(), surnames);
  return surnames;
}

bool SurnamePicker::Enter() {
  if (!Visible()) return false;
  f_.SingerName = std::string(TrimBlanks(FirstChars(current_text(), 1)));
  Unload();
  return true;
}

SingerPicker::SingerPicker(Form1& form, Menus& menus) : Picker("FrmSinger2", form, menus, kSingerLayout) {}

std::vector<std::string> SingerPicker::Fill() {
  f_.platform.screen.show_cursor(false);
  if (f_.SingerSex.empty() && f_.SingerName.empty()) return {};
  const std::string group(TrimBlanks(FirstChars(f_.SingerSex, 2)));
  const std::string surname(TrimBlanks(FirstChars(f_.SingerName, 2)));
  if (!IsGroup(group)) return {};
  auto singers =
      LoadList(f_, "SingerAddrecord", [&](CatalogueStore& store) { return store.ListSingers(group, surname); });
  SortForPicker(menus_.title_order().collator(), singers);
  return singers;
}

bool SingerPicker::Enter() {
  if (!Visible()) return false;
  f_.SingerName = current_text();
  Unload();
  menus_.MDBSex();
  return true;
}

}  // namespace vocari::menu
