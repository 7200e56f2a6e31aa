#include "catalogue/catalogue.h"

#include <fmt/format.h>

#include "app/form1.h"
#include "catalogue/text.h"

namespace vocari::catalogue {

namespace {

// Places of the result page by screen width, in pixels: line spacing, top of line 0,
// singer column, title column.
struct PageLayout {
  int spacing, top, singer_left, title_left;
};

PageLayout LayoutFor(int width) {
  switch (width) {
    case 640: return {40, 135, 55, 220};
    case 800: return {50, 165, 80, 300};
    case 1024: return {65, 225, 100, 370};
    default: return {0, 0, 0, 0};
  }
}

constexpr int kTwips = 15;  // per pixel

// What the start-up box says of a catalogue that is there but cannot be used.
const char* ProblemText(CatalogueProblem problem) {
  switch (problem) {
    case CatalogueProblem::NotADatabase: return "不是資料庫檔";
    case CatalogueProblem::Damaged: return "已損壞";
    case CatalogueProblem::WrongSchema: return "缺少 KTV 資料表或欄位";
    case CatalogueProblem::NotAFile: return "不是檔案";
    case CatalogueProblem::Locked: return "被其他程式鎖住";
    case CatalogueProblem::ReadOnly:
    case CatalogueProblem::Other: break;
  }
  return "無法開啟";
}
constexpr std::size_t kLines = 5;

}  // namespace

Catalogue::Catalogue(Form1& form) : f_(form) {}
Catalogue::~Catalogue() = default;

bool Catalogue::BindCatalogue() {
  if (store_) return true;
  last_error_.clear();
  unusable_message_.clear();
  try {
    auto opened = f_.platform.catalogue.OpenCatalogue(f_.InstallFolder, [this](std::size_t rows) {
      // Only reached while an Access catalogue is imported at start-up; keys are off.
      f_.LblTitle.set_Caption(fmt::format("【匯入歌庫 KTV.MDB】 {} 首", rows));
      f_.LblTitle.set_Visible(true);
      f_.DoEvents();
      return true;
    });
    if (opened.imported) {
      f_.ShowMessage(fmt::format("【歌庫匯入完成】 {} 首", opened.rows_imported));
    }
    if (!opened.store) {
      last_error_ = "no catalogue (KTV.db or KTV.MDB) in " + f_.InstallFolder.string();
      return false;
    }
    store_ = std::move(opened.store);
  } catch (const CatalogueError& e) {
    last_error_ = e.what();
    unusable_message_ = fmt::format("歌庫檔{}: {} - 請修復或重新建立.", ProblemText(e.problem()), last_error_);
    f_.errors.raise(3000, last_error_);
    f_.LogError("BindCatalogue");
    return false;
  }
  // Data1's design record source is the whole table: it holds rows when the catalogue does
  // (the grid itself is only filled by a lookup or search).
  MSFlexGrid1.Clear();
  data1_is_table_ = true;
  return true;
}

void Catalogue::Bind(std::unique_ptr<CatalogueStore> store) {
  store_ = std::move(store);
  data1_is_table_ = true;
}

bool Catalogue::Data2HasRows() {
  if (!store_) return false;
  try {
    return store_->HasRows();
  } catch (const CatalogueError&) {
    return false;
  }
}

void Catalogue::SetCurrentRecord(const SongRecord& row) {
  f_.TxtSongKey1 = row.code;
  f_.TxtSongKey2 = row.title;
  f_.TxtSongKey3 = row.singer;
  f_.TxtSongKey4 = row.channel;
  f_.TxtSongKey5 = row.sex;
  f_.TxtSongKey6 = row.lang;
  f_.TxtSongKey7 = row.num;
  f_.TxtSongKey8 = row.path;
}

SongRecord Catalogue::CurrentRecord() const {
  SongRecord r;
  r.code = f_.TxtSongKey1;
  r.title = f_.TxtSongKey2;
  r.singer = f_.TxtSongKey3;
  r.channel = f_.TxtSongKey4;
  r.sex = f_.TxtSongKey5;
  r.lang = f_.TxtSongKey6;
  r.num = f_.TxtSongKey7;
  r.path = f_.TxtSongKey8;
  return r;
}

void Catalogue::SetData1Rows(std::vector<SongRecord> rows) {
  data1_is_table_ = false;
  MSFlexGrid1.Fill(std::move(rows));
  MoveData1ToGridRow();
}

void Catalogue::MoveData1ToGridRow() {
  const long r = MSFlexGrid1.current_row();
  if (r >= 0) SetCurrentRecord(MSFlexGrid1.row(static_cast<std::size_t>(r)));
}

void Catalogue::CmdSearchKey_Click() {
  MyQuery = "KtvCode LIKE '" + TxtSongCode + "'";
  bool found = false;
  std::vector<SongRecord> rows;
  try {
    // Typed numbers are digits only, so the lookup is an exact match on the code.
    if (store_) {
      if (auto row = store_->FindByCode(TxtSongCode)) rows.push_back(std::move(*row));
    }
  } catch (const CatalogueError&) {
    rows.clear();  // the lookup reports every failure as a number it cannot find
  }
  found = !rows.empty();
  SetData1Rows(std::move(rows));

  if (found && !TrimBlanks(f_.TxtSongKey8).empty()) return;

  if (found) {
    f_.SongNotFound = true;
    f_.LblTitle2.set_Caption("");
    f_.LblTitle.set_Visible(true);
    f_.LblTitle.set_Caption("【歌庫有記錄但硬碟無此歌曲】");
    return;
  }
  f_.LblTitle.set_Visible(true);
  f_.LblTitle2.set_Caption("");
  f_.LblTitle.set_Caption("【歌庫無 歌號: " + TxtSongCode + " 歌曲】");
  f_.Timer2keycode.set_Enabled(true);
  TxtSongCode.clear();
  f_.SongNotFound = true;
}

void Catalogue::SnapshotResultGrid() {
  snapshot_.CopyFrom(MSFlexGrid1);
  f_.DoEvents();
}

void Catalogue::SearchNumMDB() {
  const long row = MSFlexGrid1.current_row();
  if (row < 0) return;
  ShowResultPage();
  if (auto code = snapshot_.at(row, 0)) TxtSongCode = *code;
}

void Catalogue::ShowResultPage() {
  if (!f_.KeyReady) return;
  f_.KeyReady = false;
  // Keys come back however the page ends, even when the row lies past the snapshot.
  struct KeysBack {
    Form1& f;
    ~KeysBack() { f.KeyReady = true; }
  } keys_back{f_};

  if (f_.TmrLabelSong.running()) f_.TmrLabelSong.set_Enabled(false);
  if (!f_.LblTitle.text().empty()) f_.LblTitle.set_Caption("");

  const PageLayout layout = LayoutFor(f_.settings.sWidth);
  const long first = MSFlexGrid1.current_row();
  auto top_of = [&](std::size_t line) { return (layout.top + static_cast<int>(line) * layout.spacing) * kTwips; };
  auto& names = f_.CaptionSongNane;

  for (std::size_t i = 0; i < kLines; ++i) {
    const long r = first + static_cast<long>(i);
    const auto code = snapshot_.at(first, 0);
    const auto title_here = snapshot_.at(first, 1);
    const auto title = snapshot_.at(r, 1);
    const auto singer = snapshot_.at(r, 2);
    if (!code || !title_here || !title || !singer) return;  // past the snapshot: the page ends

    f_.TxtSongKey2 = *title_here;
    f_.LblTitle.set_Caption(*code);
    names(i).move(layout.singer_left * kTwips, top_of(i));
    names(i + kLines).move(layout.title_left * kTwips, top_of(i));

    names(i + kLines).set_Caption(*title);
    names(i).set_Caption(std::string(FirstChars(*singer, 4)));

    if (title->empty() && singer->empty()) {
      // The results have run out: the later lines are cleared.
      for (std::size_t k = i + 1; k < kLines; ++k) {
        names(k).set_Caption("");
        names(k + kLines).set_Caption("");
        names(k).set_Top(top_of(i));
        names(k + kLines).set_Top(top_of(i));
      }
      f_.KeyReady = true;
      f_.DoEvents();
    }

    names(i).set_Visible(!f_.HideNameList);
    names(i + kLines).set_Visible(!f_.HideNameList);
    f_.DoEvents();
  }
  f_.DoEvents();
}

void Catalogue::CloseWordNum() {
  for (auto& caption : f_.CaptionSongNane) {
    caption.set_Caption("");
    caption.set_Visible(false);
  }
  if (f_.LblTitle.Visible()) f_.LblTitle.set_Caption("");
}

}  // namespace vocari::catalogue
