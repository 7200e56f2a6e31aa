// Enter: the next level of the menu tree, a search, a picked song, a function switched.
#include <array>
#include <optional>

#include "app/form1.h"
#include "menu/menus.h"
#include "queue/reservation_queue.h"

namespace vocari::menu {

namespace {

// The function panel's items and the operations they run, in panel order.
struct FunctionItem {
  const char* caption;
  std::optional<input::Op> operation;
};
const std::array<FunctionItem, 12> kFunctions = {{
    {"立體", input::Op::HIFI3DOn},
    {"重音", input::Op::TrueBass},
    {"擴音", input::Op::ToggleVolume},
    {"錄音", input::Op::RecordSound},
    {"平衡", input::Op::SoundOK},
    {"消聲", input::Op::Mp3Song},
    {"聲道", input::Op::ChangeSongMDB},
    {"接唱", input::Op::MICSong},
    {"迴音", input::Op::ChangeEcho},
    {"鎖定", input::Op::ChangeF1},
    {"螢幕", input::Op::NextScreenRatio},  // ScreenRatioStep + 1, then ChangeWindowResize
    {"最愛", std::nullopt},                // the favourites bar, opened afresh
}};

}  // namespace

void Menus::MenuEnter() {
  trap("MenuEnter", [&] {
    if (f_.Frame1.Visible() || !f_.catalogue.Data2HasRows()) return;
    if (f_.TmrFlashWord.running()) f_.TmrFlashWord.set_Enabled(false);
    if (f_.EnterBlocked) return;
    if (state_ == State::ExitDialog) {
      const int choice = f_.ExitChoice;
      transition(beneath_);
      frmExitMSG.Choose(choice);
      return;
    }
    f_.RandomPlaying = false;
    switch (state_) {
      case State::LoveBar:
        love_bar.SaveMyLove();
        ESCControl();
        f_.KeyReady = true;
        f_.EnterBlocked = true;
        break;
      case State::TopMenu: TopMenuEnter(); break;
      case State::LanguagePanel: LanguageEnter(); break;
      case State::WordPanel: WordPanelEnter(); break;
      case State::WordList: PickSong(state_); break;
      case State::SingerGroupPanel: SingerGroupEnter(); break;
      case State::SurnamePicker:
        f_.SingerSex = FirstCharOfTitle2();
        if (!frmSinger.Enter()) break;  // the picker was closed (a click elsewhere)
        f_.EnterBlocked = false;
        f_.lblTitleMenu.set_Caption("歌手");
        FrmSinger2.Unload();  // loaded afresh for the chosen surname
        transition(State::SingerPicker);
        break;
      case State::SingerPicker:
        if (FrmSinger2.Enter()) f_.EnterBlocked = false;
        break;
      case State::SingerList:
        if (!f_.CaptionSongNane(0).text().empty()) PickSong(state_);
        break;
      case State::LovePicker:
        if (!FrmLoveSong.Enter()) break;
        f_.lblTitleMenu2.set_Caption("歌曲");
        f_.EnterBlocked = false;
        f_.LoveListOpen = true;
        transition(State::LoveList);
        break;
      case State::LoveList:
        if (f_.CaptionSongNane(5).Visible()) PickSong(state_);
        break;
      case State::PhoneticPicker: frmPhonSong.Enter(); break;
      case State::PhoneticList: PickSong(state_); break;
      case State::FunctionPanel:
        FunctionEnter();
        f_.KeyReady = true;
        f_.EnterBlocked = false;
        break;
      case State::Closed:
      case State::ExitDialog: break;
    }
  });
}

void Menus::TopMenuEnter() {
  switch (top_) {
    case 0:  // 語系點歌
      HideTopMenu();
      TxtFindLang = "台語";
      OpenLangPanel();
      f_.EnterBlocked = false;
      f_.KeyReady = true;
      break;
    case 1:  // 歌星點歌
      f_.SingerMenuMode = true;
      EnterSingerMenu();
      ShowTitles("歌星", "男星");
      TxtSexFind = "男";
      f_.SingerSex = "男";
      OpenSexPanel();
      f_.catalogue.MSFlexGrid1.set_current_row(0);
      f_.EnterBlocked = false;
      f_.KeyReady = true;
      break;
    case 2:  // 拼音點歌
      CloseMenus();
      ShowTitles("拼音", "點歌");
      transition(State::PhoneticPicker);
      f_.EnterBlocked = false;
      break;
    case 3:  // 我的最愛
      CloseMenus();
      EnterLoveMenu();
      ShowTitles("最愛", "類別");
      transition(State::LovePicker);
      f_.EnterBlocked = false;
      break;
    case 4:  // 功能選項
      CloseMenus();
      if (queue::SongSum(f_.TxtSongSum) >= 1) {
        ShowTitles("功能", "設定");
        OpenFunctionPanel();
        f_.EnterBlocked = false;
      } else {
        f_.ShowMessage("請先點歌!!");
      }
      break;
    default:  // 退出操作
      CloseMenus();
      f_.EnterBlocked = false;
      ShowExitDialog();
      break;
  }
}

void Menus::LanguageEnter() {
  CloseLangPanel();
  HideTopMenu();
  f_.lblTitleMenu.set_Caption(TxtFindLang);
  f_.lblTitleMenu2.set_Caption("5字部");
  OpenWordPanel();
  TxtFindLang2 = "5";
  auto& cat = f_.catalogue;
  cat.MSFlexGrid1.set_current_row(0);
  // Data1 holds the five-character songs of the language; the page waits for the next Enter.
  if (CatalogueStore* store = cat.store()) cat.SetData1Rows(store->FindByLanguageAndCount(TxtFindLang, 5));
  SortResultGrid();
  f_.EnterBlocked = false;
}

void Menus::WordPanelEnter() {
  CloseWordPanel();
  SavedRow = f_.catalogue.MSFlexGrid1.current_row();
  MDBFind();
  f_.catalogue.MSFlexGrid1.set_current_row(SavedRow);
  f_.EnterBlocked = false;
  transition(State::WordList);
}

void Menus::SingerGroupEnter() {
  CloseSexPanel();
  f_.LblTitle.set_Caption(f_.catalogue.TxtSongCode);
  f_.SingerSex = FirstCharOfTitle2();
  TxtSexFind = f_.SingerSex;
  f_.lblTitleMenu.set_Caption("姓氏");
  f_.EnterBlocked = false;
  transition(State::SurnamePicker);
}

void Menus::FunctionEnter() {
  for (const auto& item : kFunctions) {
    if (SelectedFunction != item.caption) continue;
    if (item.operation) {
      f_.input.operations.call(*item.operation);
    } else {
      f_.LoveBarOpen = false;
      love_bar.MyLove();
    }
    return;
  }
}

// A song picked from a list goes in exactly as its typed number would; the list then comes
// back at the same row, and Insert moves the picked song forward.
void Menus::PickSong(State list) {
  auto& cat = f_.catalogue;
  if (cat.MSFlexGrid1.current_row() < 0) return;  // an empty list has nothing to pick
  const bool keys_off = list == State::WordList || list == State::LoveList;

  f_.HideNameList = true;
  f_.lblTitleMenu2.set_Visible(true);
  SavedRow = cat.MSFlexGrid1.current_row();
  if (keys_off) f_.KeyReady = false;

  cat.TxtSongCode = cat.snapshot().at(SavedRow, 0).value_or("");
  f_.LblTitle.set_Caption(cat.TxtSongCode);
  if (list == State::WordList) f_.TxtSongKey2 = cat.snapshot().at(SavedRow, 1).value_or("");

  // The number goes in whole: digits typed before the menu was opened are dropped, or they
  // would be glued in front of it.
  f_.LblTitle2.set_Caption("");
  f_.input.entry.xKeycode();

  // The picked song's record is kept over the search that follows, its number included:
  // without it Insert would queue the picked title under the number of the list's first row.
  std::array<std::string*, 8> keys = {&f_.TxtSongKey1, &f_.TxtSongKey2, &f_.TxtSongKey3, &f_.TxtSongKey4,
                                      &f_.TxtSongKey5, &f_.TxtSongKey6, &f_.TxtSongKey7, &f_.TxtSongKey8};
  std::array<std::string, 8> kept;
  for (std::size_t i = 0; i < keys.size(); ++i) kept[i] = *keys[i];

  if (list == State::LoveList) f_.LblTitle.set_Caption(cat.TxtSongCode + " " + kept[1]);

  // The lookup replaced the grid's rows: the list is searched again.
  switch (list) {
    case State::SingerList: MDBSex(); break;
    case State::LoveList: MDBFindLove(); break;
    default: MDBFind(); break;
  }

  cat.MSFlexGrid1.set_current_row(SavedRow);
  f_.HideNameList = false;
  cat.SearchNumMDB();
  f_.lblTitleMenu2.set_Visible(true);

  for (std::size_t i = 0; i < keys.size(); ++i) *keys[i] = kept[i];
  f_.KeyReady = true;
  f_.EnterBlocked = false;
  f_.InsertAllowed = true;
}

}  // namespace vocari::menu
