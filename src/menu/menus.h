#pragma once
// The on-screen menus: the top menu, the language, word-count, singer-group and function
// panels, the result lists of the category searches, and the pickers, favourites bar and
// exit dialog they hand over to. One explicit state; every caption, title and flag the
// state implies is set by `transition`. The menu keys (arrows, Page Up/Down, Enter, Esc,
// Ctrl+A) act by the state. User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "menu/exit_dialog.h"
#include "menu/pickers.h"
#include "menu/title_order.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
namespace osd {
class Caption;
}
}  // namespace vocari

namespace vocari::menu {

enum class State : std::uint8_t {
  Closed,
  TopMenu,
  LanguagePanel,
  WordPanel,         // word counts of the chosen language
  WordList,          // songs of a language and word count
  SingerGroupPanel,  // 男唱 女唱 合唱 團體
  SurnamePicker,
  SingerPicker,
  SingerList,  // songs of one singer
  PhoneticPicker,
  PhoneticList,
  LovePicker,  // favourites categories
  LoveList,    // songs of a favourites category
  FunctionPanel,
  LoveBar,     // favourites bar over a playing song
  ExitDialog,  // over whatever was open
};
inline constexpr std::size_t kStateCount = 16;
const char* StateName(State s);
// The result lists, where a row is picked.
bool IsList(State s);

class Menus {
 public:
  explicit Menus(Form1& form);
  Menus(const Menus&) = delete;
  Menus& operator=(const Menus&) = delete;

  // Wires the menu operations for the keys.
  void attach();

  // --- Model ---------------------------------------------------------------------------
  State state() const { return state_; }
  // The state under the exit dialog while it is shown, else the state itself.
  State beneath() const { return state_ == State::ExitDialog ? beneath_ : state_; }
  // Moves to a state and makes the screen and the menu flags show it.
  void transition(State to);

  // Open or close the top menu (Ctrl+A); used inside to reset the menus.
  void SongMENU();
  // One level back (Esc).
  void ESCControl();
  // Before a typed digit: the result page and titles close.
  void CloseOtherMenu();
  // Closes the top menu, or hides whichever picker window is open (a song starts, the
  // queue empties, a click on the video).
  void CloseTitleFRM();

  // Panel steps.
  void HideTopMenu();
  void OpenLangPanel();
  void CloseLangPanel();
  void OpenWordPanel();
  void CloseWordPanel();
  void OpenSexPanel();
  void CloseSexPanel();
  void OpenFunctionPanel();
  void CloseFunctionPanel();
  void EnterSingerMenu();
  void ClearSingerMode();
  void EnterLoveMenu();

  // --- Navigation and selection --------------------------------------------------------
  void MenuUp() { UpDown(-1, "MenuUp"); }
  void MenuDown() { UpDown(+1, "MenuDown"); }
  void CursorLeft() { LeftRight(-1, "CursorLeft"); }
  void CursorRight() { LeftRight(+1, "CursorRight"); }
  void PageUp() { Page(-1, "PageUp"); }
  void PageDown() { Page(+1, "PageDown"); }
  void MenuEnter();

  // --- Category searches ---------------------------------------------------------------
  void MDBFind();
  void MDBSex();
  void MDBFindLove();
  void MDBPhon();
  // Sorts the result grid by title (stroke order), then song number.
  void SortResultGrid();
  // The page of results from the grid's current row.
  void PlayNumberWord();

  // --- Values the highlights select (hidden text boxes and shared values) --------------
  std::string TxtFindLang = "語系";
  std::string TxtFindLang2 = "字數";
  std::string TxtSexFind = "唱法";
  std::string SelectedFunction = "立體";
  std::string LoveListCategory;
  long SavedRow = 0;

  // The highlighted item of the open panel: its caption and index (-1: none).
  std::string highlighted_item() const;
  int highlighted_index() const;
  // Index of each panel's highlight: top menu 0..5, languages 0..7, word counts 1..10,
  // singer groups 0..3, functions 0..11, favourites bar 0..5.
  int top_index() const { return top_; }

  // The windows the menus hand over to.
  SurnamePicker frmSinger;
  SingerPicker FrmSinger2;
  PhoneticPicker frmPhonSong;
  LovePicker FrmLoveSong;
  FavouritesBar love_bar;
  ExitDialog frmExitMSG;
  // Shows the exit dialog over the open state (the exit key, 退出操作).
  void ShowExitDialog();
  // A mouse event for the picker strips: a double click on a strip, or a click anywhere else
  // (the strip loses the focus), unloads it. True when the event was the strip's.
  bool on_mouse(const InputEvent& event);

  TitleOrder& title_order() { return order_; }
  // Number of Page Up/Down presses refused at the ends of a list.
  std::uint64_t refused_pages = 0;

 private:
  // Model helpers.
  void present();
  void place_highlights();
  bool titles_shown() const;
  void ShowTitles(std::string_view title, std::string_view title2);
  void SetTitlesVisible(bool on);
  // SongMENU with its branch chosen: close everything, or open the top menu.
  void CloseMenus();
  void OpenTopMenu();
  void SexPanelCommonEnd();
  std::string FirstCharOfTitle2() const;
  // Runs an operation; a failure ends it and is logged under its name.
  void trap(const char* procedure, const std::function<void()>& body);

  // Navigation.
  void UpDown(int step, const char* procedure);
  void LeftRight(int step, const char* procedure);
  void Page(int step, const char* procedure);
  void MoveListRow(int step);

  // Selection.
  void TopMenuEnter();
  void LanguageEnter();
  void WordPanelEnter();
  void SingerGroupEnter();
  void FunctionEnter();
  void PickSong(State list);

  // Searches.
  void FinishSearch(std::vector<catalogue::SongRecord> rows, bool hide_grid);

  Form1& f_;
  State state_ = State::Closed;
  State beneath_ = State::Closed;
  bool titles_hidden_ = false;  // a typed digit hid the titles of an open panel or picker
  int top_ = 0, lang_ = 0, word_ = 5, sex_ = 0, function_ = 0, love_ = 0;
  TitleOrder order_;
};

}  // namespace vocari::menu
