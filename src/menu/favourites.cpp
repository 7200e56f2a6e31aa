/*
 * Implements the favourites category picker and the favourites bar. LovePicker fills its strip
 * with the category labels; on Enter it maps the highlighted label to its stored value, closes,
 * and has the menus list that category. FavouritesBar::MyLove opens or closes the bar through the
 * menus' LoveBar state. SaveMyLove writes LoveSaveCategory into the current song's catalogue row
 * and reports the outcome in a message.
 */
#include "menu/favourites.h"

#include <fmt/format.h>

#include <cctype>

#include "app/form1.h"
#include "catalogue/text.h"
#include "menu/menus.h"

namespace vocari::menu {

namespace {

// clang-format off
const StripLayout kLoveLayout{5, 1, 5, 0, 0, {{
    {2220, 6600, 735, 36, 6500, false},
    {2820, 9320, 950, 48, 9150, false},
    {3570, 10000, 1200, 64, 9700, false},
    {2220, 7425, 735, 36, 7125, false},
}}};
// clang-format on

// What each cell lists: the bar stores the category shown as "01" as "1".
constexpr std::pair<const char*, const char*> kCategories[] = {
    {"99", "99"}, {"01", "1"}, {"02", "2"}, {"03", "3"}, {"04", "4"}};

// Jet's "No current record" and a general database failure, as the log shows them.
constexpr int kNoCurrentRecord = 3021;
constexpr int kDatabaseError = 3000;

// Only the path side is upper-cased, so ext must be given in upper case: "song.Mp3" ends with
// "MP3".
bool EndsWithNoCase(std::string_view path, std::string_view ext) {
  if (path.size() < ext.size()) return false;
  const auto tail = path.substr(path.size() - ext.size());
  for (std::size_t i = 0; i < ext.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(tail[i])) != ext[i]) return false;
  return true;
}

}  // namespace

LovePicker::LovePicker(Form1& form, Menus& menus) : Picker("FrmLoveSong", form, menus, kLoveLayout) {}

std::vector<std::string> LovePicker::Fill() {
  // The mouse pointer is hidden while the strip is filled.
  f_.platform.screen.show_cursor(false);
  std::vector<std::string> cells;
  // The cells show the left-hand labels, and Enter maps them back through the same table.
  for (const auto& [shown, stored] : kCategories) cells.emplace_back(shown);
  return cells;
}

bool LovePicker::Enter() {
  if (!Visible()) return false;
  // Text that matches no label leaves LoveListCategory at its previous value, and the listing
  // still runs.
  const std::string_view text = catalogue::TrimBlanks(current_text());
  for (const auto& [shown, stored] : kCategories)
    if (text == shown) menus_.LoveListCategory = stored;
  // The picker closes first; then the chosen category is listed.
  Unload();
  menus_.MDBFindLove();
  return true;
}

// The menus' closing branch of Ctrl+A.
void FavouritesBar::CloseMenus() {
  // TopMenuOpen set to true makes SongMENU take its closing branch.
  f_.TopMenuOpen = true;
  menus_.SongMENU();
}

void FavouritesBar::MyLove() {
  if (f_.QueueCount == 0) return;
  if (f_.Frame1.Visible()) f_.Frame1.set_Visible(false);
  // Any of these captions being visible means a menu or panel is up, and it is closed first.
  const bool menu_shown = f_.LblLangBack.Visible() || f_.imgselect.Visible() || f_.LblLang(0).Visible() ||
                          f_.LblOnOff(0).Visible() || f_.LblWord(0).Visible() || f_.CaptionSexBack.Visible() ||
                          f_.CaptionSongNane(0).Visible();
  if (menu_shown) CloseMenus();
  menus_.CloseTitleFRM();
  // The front of LstSongPath is taken as the playing song; an empty list gives an empty path,
  // which matches no extension.
  const std::string& playing = f_.queue.LstSongPath.empty() ? std::string() : f_.queue.LstSongPath.front();
  if (EndsWithNoCase(playing, "WAV")) return;  // WAV songs take no favourite
  if (EndsWithNoCase(playing, "MP3") || EndsWithNoCase(playing, "MID")) CloseMenus();
  // The bar toggles on LoveBarOpen. An open bar goes to Closed and the menus are closed. A closed
  // bar opens with "99" as the category to save.
  if (f_.LoveBarOpen) {
    menus_.transition(State::Closed);
    CloseMenus();
  } else {
    LoveSaveCategory = "99";
    // Enter confirms the bar even after a typed number, which blocks Enter for the menus.
    f_.EnterBlocked = false;
    menus_.transition(State::LoveBar);
  }
}

void FavouritesBar::SaveMyLove() {
  // Nothing is written when no catalogue row is loaded, when the menu title reads 最愛, or when no
  // song code is current.
  if (!f_.catalogue.Data2HasRows()) return;
  if (f_.lblTitleMenu.text() == "最愛" || f_.CurrentSongCode.empty()) return;
  // A category whose leading number is 0 is a removal and any other is an addition; this only
  // picks the wording of the messages.
  const bool adding = catalogue::LeadingNumber(LoveSaveCategory) != 0;
  const std::string& name = f_.CurrentSongName;
  // The message follows the write: a refused write is not announced as done.
  const char* why = "歌庫錯誤";
  try {
    CatalogueStore* store = f_.catalogue.store();
    if (!store) throw CatalogueError("no catalogue");
    // A false result counts as a missing row. Error 3021 is logged with the song code, and control
    // falls through to the failure message.
    if (store->UpdateField(f_.CurrentSongCode, EditableField::LoveSong, LoveSaveCategory)) {
      f_.ShowMessage(std::string(adding ? "【加入最愛】 " : "【移除最愛】 ") + name);
      return;
    }
    f_.errors.raise(kNoCurrentRecord,
                    fmt::format("No current record: song {} is not in the catalogue", f_.CurrentSongCode));
    why = "歌庫無此歌曲";
  } catch (const CatalogueError& e) {
    // Any CatalogueError, a missing store included, logs 3000. Read-only and locked catalogues get
    // their own reason; other problems keep the general one.
    f_.errors.raise(kDatabaseError, e.what());
    if (e.problem() == CatalogueProblem::ReadOnly) why = "歌庫唯讀";
    if (e.problem() == CatalogueProblem::Locked) why = "歌庫使用中";
  }
  // Reached only when the write did not succeed.
  f_.LogError("SaveMyLove");
  f_.ShowMessage(fmt::format("{} {} - {}", adding ? "【無法加入最愛】" : "【無法移除最愛】", name, why));
}

}  // namespace vocari::menu
