// The menu model: states, what each state shows, the panel steps, Ctrl+A and Esc.
#include <exception>

#include "app/form1.h"
#include "catalogue/text.h"
#include "menu/menus.h"

namespace vocari::menu {

namespace {

// Error number the log shows for a failure inside an operation ("Invalid procedure call").
constexpr int kOperationFailed = 5;

// Indexed by the State value, so the order must follow the enum. StateName needs a State below
// kStateCount.
constexpr const char* kStateNames[kStateCount] = {"Closed",     "TopMenu",          "LanguagePanel", "WordPanel",
                                                  "WordList",   "SingerGroupPanel", "SurnamePicker", "SingerPicker",
                                                  "SingerList", "PhoneticPicker",   "PhoneticList",  "LovePicker",
                                                  "LoveList",   "FunctionPanel",    "LoveBar",       "ExitDialog"};

void show(osd::Caption& c, bool on) { c.set_Visible(on); }

}  // namespace

const char* StateName(State s) { return kStateNames[static_cast<std::size_t>(s)]; }

// These are the four states that show a page of catalogue rows; transition closes that page when
// leaving any of them for a non-list state.
bool IsList(State s) {
  return s == State::WordList || s == State::SingerList || s == State::PhoneticList || s == State::LoveList;
}

// The pickers and the favourites bar get a reference back to these menus; order_ holds the
// stroke-order collator.
Menus::Menus(Form1& form)
    : frmSinger(form, *this),
      FrmSinger2(form, *this),
      frmPhonSong(form, *this),
      FrmLoveSong(form, *this),
      love_bar(form, *this),
      frmExitMSG(form),
      f_(form),
      order_(util::MakeStrokeOrderCollator()) {}

// Binds each menu operation to its method, so anything that runs an Op reaches the menus through
// Operations; MyLove goes to the favourites bar.
void Menus::attach() {
  auto& ops = f_.input.operations;
  ops.wire(input::Op::SongMENU, [this] { SongMENU(); });
  ops.wire(input::Op::ESCControl, [this] { ESCControl(); });
  ops.wire(input::Op::MenuUp, [this] { MenuUp(); });
  ops.wire(input::Op::MenuDown, [this] { MenuDown(); });
  ops.wire(input::Op::CursorLeft, [this] { CursorLeft(); });
  ops.wire(input::Op::CursorRight, [this] { CursorRight(); });
  ops.wire(input::Op::PageUp, [this] { PageUp(); });
  ops.wire(input::Op::PageDown, [this] { PageDown(); });
  ops.wire(input::Op::MenuEnter, [this] { MenuEnter(); });
  ops.wire(input::Op::MyLove, [this] { love_bar.MyLove(); });
}

// Any std::exception from body becomes error 5 plus a log entry naming procedure. The menus stay
// in whatever state the body reached, and the exception goes no further.
void Menus::trap(const char* procedure, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    f_.errors.raise(kOperationFailed, e.what());
    f_.LogError(procedure);
  }
}

// --- What a state shows -------------------------------------------------------------

bool Menus::titles_shown() const {
  // Titles never show over the closed, top-menu, language-panel and favourites-bar states.
  // Elsewhere they show unless CloseOtherMenu has hidden them.
  switch (beneath()) {
    case State::Closed:
    case State::TopMenu:
    case State::LanguagePanel:
    case State::LoveBar: return false;
    default: return !titles_hidden_;
  }
}

void Menus::transition(State to) {
  // Entering the exit dialog remembers the state under it. Entering again while the dialog is open
  // keeps the first state, so Esc still returns there.
  if (to == State::ExitDialog) {
    if (state_ != State::ExitDialog) beneath_ = state_;
  } else if (IsList(state_) && !IsList(to)) {
    // A list's page closes with it.
    f_.catalogue.CloseWordNum();
  }
  // A move to a different state undoes a title hiding; opening the exit dialog keeps it.
  if (to != state_ && to != State::ExitDialog) titles_hidden_ = false;
  // Opening the favourites bar puts its highlight on the first item.
  if (to == State::LoveBar && state_ != State::LoveBar) love_ = 0;
  state_ = to;
  // present redraws everything from the new state, so callers only set the state and their flags.
  present();
}

void Menus::present() {
  // Panels, titles and pickers follow beneath(), while the exit dialog and LoveBarOpen follow
  // state_ itself.
  const State s = beneath();
  for (osd::Caption* c : {&f_.imgselect, &f_.lblopt1, &f_.lblopt2, &f_.lblopt3, &f_.lblopt4, &f_.lblopt5, &f_.lblopt6})
    show(*c, s == State::TopMenu);
  show(f_.LblLangBack, s == State::LanguagePanel);
  for (auto& c : f_.LblLang) show(c, s == State::LanguagePanel);
  for (auto& c : f_.LblWord) show(c, s == State::WordPanel);
  show(f_.CaptionSexBack, s == State::SingerGroupPanel);
  for (auto& c : f_.CaptionSex) show(c, s == State::SingerGroupPanel);
  show(f_.LblOnOffBack, s == State::FunctionPanel);
  for (auto& c : f_.LblOnOff) show(c, s == State::FunctionPanel);
  show(f_.CaptionLoveMenu, s == State::LoveBar);
  show(f_.CaptionLOVE99back, s == State::LoveBar);
  for (auto& c : f_.CaptionLOVE99) show(c, s == State::LoveBar);
  SetTitlesVisible(titles_shown());

  const std::pair<Picker*, State> pickers[] = {{&frmSinger, State::SurnamePicker},
                                               {&FrmSinger2, State::SingerPicker},
                                               {&frmPhonSong, State::PhoneticPicker},
                                               {&FrmLoveSong, State::LovePicker}};
  for (const auto& [picker, owner] : pickers) {
    // Each picker shows only in its own state and is unloaded in any other, so present never
    // leaves another state's picker up.
    if (s == owner && !picker->Visible()) picker->Show();
    if (s != owner && picker->Visible()) picker->Unload();
  }
  if (state_ == State::ExitDialog && !frmExitMSG.Visible()) frmExitMSG.Show();
  if (state_ != State::ExitDialog && frmExitMSG.Visible()) frmExitMSG.Hide();

  f_.TopMenuOpen = s == State::TopMenu;
  f_.LoveBarOpen = state_ == State::LoveBar;
  // Highlights are placed last, once the captions of the new state are shown.
  place_highlights();
}

void Menus::place_highlights() {
  auto onto = [](osd::Caption& hl, const osd::Caption& item) { hl.move(item.Left(), item.Top()); };
  osd::Caption* top[] = {&f_.lblopt1, &f_.lblopt2, &f_.lblopt3, &f_.lblopt4, &f_.lblopt5, &f_.lblopt6};
  f_.imgselect.set_Top(top[top_]->Top());  // the top menu's highlight moves up and down only
  onto(f_.LblLangBack, f_.LblLang(static_cast<std::size_t>(lang_)));
  // LblWord(0) is itself moved onto the chosen word item as the panel's highlight.
  onto(f_.LblWord(0), f_.LblWord(static_cast<std::size_t>(word_)));
  onto(f_.CaptionSexBack, f_.CaptionSex(static_cast<std::size_t>(sex_)));
  onto(f_.LblOnOffBack, f_.LblOnOff(static_cast<std::size_t>(function_)));
  onto(f_.CaptionLOVE99back, f_.CaptionLOVE99(static_cast<std::size_t>(love_)));
}

void Menus::SetTitlesVisible(bool on) {
  f_.lblTitleMenu.set_Visible(on);
  f_.lblTitleMenu2.set_Visible(on);
}

void Menus::ShowTitles(std::string_view title, std::string_view title2) {
  f_.lblTitleMenu.set_Caption(std::string(title));
  f_.lblTitleMenu2.set_Caption(std::string(title2));
}

std::string Menus::FirstCharOfTitle2() const { return std::string(catalogue::FirstChars(f_.lblTitleMenu2.text(), 1)); }

std::string Menus::highlighted_item() const {
  const int i = highlighted_index();
  if (i < 0) return {};
  switch (beneath()) {
    case State::TopMenu: {
      const osd::Caption* top[] = {&f_.lblopt1, &f_.lblopt2, &f_.lblopt3, &f_.lblopt4, &f_.lblopt5, &f_.lblopt6};
      return top[i]->text();
    }
    case State::LanguagePanel: return f_.LblLang(static_cast<std::size_t>(i)).text();
    case State::WordPanel: return f_.LblWord(static_cast<std::size_t>(i)).text();
    case State::SingerGroupPanel: return f_.CaptionSex(static_cast<std::size_t>(i)).text();
    case State::FunctionPanel: return f_.LblOnOff(static_cast<std::size_t>(i)).text();
    case State::LoveBar: return f_.CaptionLOVE99(static_cast<std::size_t>(i)).text();
    default: return {};
  }
}

int Menus::highlighted_index() const {
  // ExitChoice is reported ahead of the switch. Lists report the grid's current row, and pickers
  // and Closed give -1.
  if (state_ == State::ExitDialog) return f_.ExitChoice;
  switch (state_) {
    case State::TopMenu: return top_;
    case State::LanguagePanel: return lang_;
    case State::WordPanel: return word_;
    case State::SingerGroupPanel: return sex_;
    case State::FunctionPanel: return function_;
    case State::LoveBar: return love_;
    default: return IsList(state_) ? static_cast<int>(f_.catalogue.MSFlexGrid1.current_row()) : -1;
  }
}

// --- Panel steps ------------------------------------------------------------------------
// Each step sets the flags it owns; what shows follows from the state it leads to.

void Menus::HideTopMenu() {
  // The flag is cleared in any state; the state changes only from the top menu.
  f_.TopMenuOpen = false;
  if (state_ == State::TopMenu) transition(State::Closed);
}

void Menus::OpenLangPanel() {
  f_.RandomPlaying = false;
  // The first language item is highlighted, and its text becomes the search language.
  f_.LangPanelOpen = true;
  f_.LoveListOpen = false;
  f_.WordPanelOpen = false;
  f_.SingerMenuMode = false;
  lang_ = 0;
  TxtFindLang = f_.LblLang(0).text();
  transition(State::LanguagePanel);
}

void Menus::CloseLangPanel() {
  if (state_ == State::LanguagePanel) transition(State::Closed);
}

void Menus::OpenWordPanel() {
  f_.WordPanelOpen = true;
  f_.RandomPlaying = false;
  f_.SingerMenuMode = false;
  f_.Timer2keycode.set_Enabled(true);
  // The word panel's highlight starts on item index 5, not on the first item.
  word_ = 5;
  transition(State::WordPanel);
}

void Menus::CloseWordPanel() {
  if (state_ == State::WordPanel) transition(State::Closed);
  // The flag is cleared even when the word panel was not the current state.
  f_.WordPanelOpen = false;
}

void Menus::OpenSexPanel() {
  f_.RandomPlaying = false;
  sex_ = 0;
  // The group panel always opens on its first item, with search text 男星 and SingerSex 男.
  TxtSexFind = "男星";
  f_.SingerSex = "男";
  transition(State::SingerGroupPanel);
}

void Menus::CloseSexPanel() {
  sex_ = 0;
  if (state_ == State::SingerGroupPanel) transition(State::Closed);
}

void Menus::OpenFunctionPanel() {
  f_.RandomPlaying = false;
  f_.LangPanelOpen = false;
  f_.LoveListOpen = false;
  f_.WordPanelOpen = false;
  f_.SingerMenuMode = false;
  function_ = 0;
  SelectedFunction = f_.LblOnOff(0).text();
  transition(State::FunctionPanel);
}

void Menus::CloseFunctionPanel() {
  if (state_ == State::FunctionPanel) transition(State::Closed);
}

void Menus::EnterSingerMenu() {
  f_.RandomPlaying = false;
  HideTopMenu();
  f_.SingerMenuMode = true;
}

void Menus::ClearSingerMode() {
  f_.SingerMenuMode = false;
  f_.TopMenuOpen = false;
}

void Menus::EnterLoveMenu() {
  f_.RandomPlaying = false;
  HideTopMenu();
  f_.LoveListOpen = true;
  f_.LangPanelOpen = false;
  f_.WordPanelOpen = false;
  f_.SingerMenuMode = false;
}

// --- Ctrl+A -----------------------------------------------------------------------------

void Menus::CloseMenus() {
  // TopMenuOpen set to true selects SongMENU's closing branch; OpenTopMenu sets it to false for
  // the opening branch.
  f_.TopMenuOpen = true;
  SongMENU();
}

void Menus::OpenTopMenu() {
  f_.TopMenuOpen = false;
  SongMENU();
}

void Menus::SongMENU() {
  // Ctrl+A toggles: with TopMenuOpen false the top menu opens, and with it true every menu closes.
  trap("SongMENU", [&] {
    f_.Frame1.set_Visible(false);
    if (f_.CaptionGoodBye.Visible()) f_.CaptionGoodBye.set_Visible(false);
    if (f_.Check2) return;  // the practice loop holds the screen
    // The branch is chosen by the flag as the caller left it (callers set it to choose).
    const bool was_open = f_.TopMenuOpen;
    // An open favourites bar is closed through Esc, and an open exit dialog drops back to the
    // state under it, before the new state is chosen.
    if (state_ == State::LoveBar) ESCControl();
    if (state_ == State::ExitDialog) transition(beneath_);
    f_.InsertAllowed = false;
    f_.EnterBlocked = false;
    f_.RandomPlaying = false;
    f_.QueueShown = false;

    f_.WordPanelOpen = false;
    ClearSingerMode();
    sex_ = 0;
    if (!was_open) f_.catalogue.CloseWordNum();
    // Pickers unload and panels close with the state they belong to.
    transition(was_open ? State::Closed : State::TopMenu);

    // This runs on both branches after the transition, so no list page stays open either way. The
    // titles and the typed song code are cleared as well.
    f_.catalogue.CloseWordNum();
    ShowTitles("", "");
    f_.catalogue.TxtSongCode.clear();
    f_.LangPanelOpen = false;
  });
}

// --- Esc --------------------------------------------------------------------------------

void Menus::SexPanelCommonEnd() {
  f_.SingerSex = "男";
  OpenSexPanel();
}

void Menus::ESCControl() {
  trap("ESCControl", [&] {
    // An open exit dialog first drops back to the menu under it, and the switch then steps back
    // from that menu. Esc over a dialog opened from the function panel therefore hides the dialog
    // and returns to the top menu.
    if (state_ == State::ExitDialog) transition(beneath_);
    switch (state_) {
      case State::TopMenu: CloseMenus(); break;
      // Back to the singer group panel, reset to 男.
      case State::SurnamePicker:
        CloseWordPanel();
        f_.catalogue.CloseWordNum();
        ShowTitles("歌星", "男星");
        TxtSexFind = "男";
        SexPanelCommonEnd();
        break;
      // Back from a word list to the word panel, titled 5字部, with the grid row reset to 0.
      case State::WordList:
        f_.catalogue.CloseWordNum();
        ShowTitles(f_.lblTitleMenu.text(), "5字部");
        OpenWordPanel();
        TxtFindLang2 = "5";
        f_.catalogue.MSFlexGrid1.set_current_row(0);
        break;
      case State::LanguagePanel:
        CloseLangPanel();
        OpenTopMenu();
        break;
      case State::WordPanel:
        f_.catalogue.CloseWordNum();
        CloseWordPanel();
        OpenLangPanel();
        break;
      case State::PhoneticPicker:
        f_.SingerMenuMode = false;
        f_.WordPanelOpen = false;
        f_.catalogue.CloseWordNum();
        OpenTopMenu();
        break;
      // CloseMenus runs first with TopMenuOpen set to true, closing everything and clearing the
      // titles. The phonetic picker then opens again with its own titles; the reverse order would
      // leave the titles blank.
      case State::PhoneticList:
        f_.SingerMenuMode = false;
        f_.WordPanelOpen = false;
        f_.catalogue.CloseWordNum();
        CloseMenus();
        ShowTitles("拼音", "點歌");
        transition(State::PhoneticPicker);
        break;
      case State::LoveList:
      case State::LovePicker: {
        // Esc from the favourites picker goes to the top menu; from a favourites list it goes back
        // to the picker.
        const bool back_to_top = state_ == State::LovePicker;
        f_.SingerMenuMode = false;
        f_.LangPanelOpen = false;
        f_.LoveListOpen = false;
        f_.WordPanelOpen = false;
        f_.catalogue.CloseWordNum();
        if (back_to_top) {
          OpenTopMenu();
        } else {
          ShowTitles("最愛", "類別");
          transition(State::LovePicker);
        }
        break;
      }
      case State::SingerPicker:
      case State::SingerList:
        f_.WordPanelOpen = false;
        f_.catalogue.CloseWordNum();
        SingerGroupEnter();  // back on the surname picker, as Enter on the group panel opens it
        break;
      case State::SingerGroupPanel:
        CloseSexPanel();
        OpenTopMenu();
        break;
      case State::FunctionPanel:
        CloseFunctionPanel();
        OpenTopMenu();
        break;
      // Esc on the bar closes it and sets EnterBlocked; MyLove clears that flag the next time it
      // opens the bar.
      case State::LoveBar:
        transition(State::Closed);
        f_.EnterBlocked = true;
        break;
      // ExitDialog cannot be current here, because it was left above.
      case State::Closed:
      case State::ExitDialog: break;
    }
  });
}

// The page closes first. A list state then closes entirely, while any other state keeps its panels
// and hides the titles until the next state change.
void Menus::CloseOtherMenu() {
  f_.catalogue.CloseWordNum();
  if (IsList(state_)) {
    // The lookup of the typed number replaces the list: nothing is left to go back to.
    transition(State::Closed);
  } else {
    titles_hidden_ = true;
    SetTitlesVisible(false);
  }
  // KeyReady is set on both branches.
  f_.KeyReady = true;
}

void Menus::CloseTitleFRM() {
  trap("CloseTitleFRM", [&] {
    // Over the top menu, everything closes through SongMENU. In other states, only the visible
    // pickers are unloaded and state_ is left unchanged.
    if (state_ == State::TopMenu) {
      f_.TopMenuOpen = true;  // SongMENU closes
      SongMENU();
      return;
    }
    for (Picker* p : {static_cast<Picker*>(&frmSinger), static_cast<Picker*>(&FrmSinger2),
                      static_cast<Picker*>(&FrmLoveSong), static_cast<Picker*>(&frmPhonSong)})
      if (p->Visible()) p->Unload();
  });
}

bool Menus::on_mouse(const InputEvent& e) {
  // Only clicks and double clicks are considered.
  if (e.type != InputEvent::Type::Click && e.type != InputEvent::Type::DblClick) return false;
  for (Picker* p : {static_cast<Picker*>(&frmSinger), static_cast<Picker*>(&FrmSinger2),
                    static_cast<Picker*>(&frmPhonSong), static_cast<Picker*>(&FrmLoveSong)}) {
    // The first visible picker decides. A click outside it or any double click unloads it, and the
    // event is taken only when it landed on the strip.
    if (!p->Visible()) continue;
    const bool on_strip = p->contains(e.x, e.y);
    if (!on_strip || e.type == InputEvent::Type::DblClick) p->Unload();
    return on_strip;  // a click on the strip itself does nothing
  }
  return false;
}

void Menus::ShowExitDialog() {
  // Reset first, so the single CursorRight below lands on the same choice whatever was chosen last
  // time.
  f_.ExitChoice = 0;
  transition(State::ExitDialog);
  CursorRight();  // the dialog's load presses Right once: 桌面 is highlighted
}

}  // namespace vocari::menu
