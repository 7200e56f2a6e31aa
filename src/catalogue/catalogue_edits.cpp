// Catalogue edits made from the keypad while a song plays: its channel, singer group and
// language in the catalogue, and the language of random play in the definition file.
#include <fmt/format.h>

#include <array>

#include "app/form1.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"

namespace vocari::catalogue {

namespace {

constexpr std::array<const char*, 4> kSexTargets = {"女唱", "男唱", "合唱", "團體"};
constexpr std::array<const char*, 8> kLangTargets = {"台語", "國語", "日語", "英語", "粵語", "客語", "童謠", "其他"};
constexpr std::array<const char*, 10> kRandomTargets = {"台語", "國語", "日語", "英語", "粵語",
                                                        "客語", "童謠", "其他", "全部", "最愛"};

// Jet's "No current record": the playing song has no row to edit.
constexpr int kNoCurrentRecord = 3021;
constexpr int kDatabaseError = 3000;

std::int16_t Advance(std::int16_t& step, std::size_t count) {
  const auto used = step;
  step = static_cast<std::int16_t>((step + 1) % static_cast<int>(count));
  return used;
}

}  // namespace

// The start every edit shares: a catalogue with rows, a song loaded, its row found (looked up
// by its number, which is the record the whole-catalogue grid scan would find).
bool Catalogue::CommonStart(const char* procedure, SongRecord& row) {
  if (!Data2HasRows()) return false;
  if (f_.CurrentSongCode.empty()) return false;
  try {
    auto found = store_->FindByCode(f_.CurrentSongCode);
    if (!found) {
      f_.errors.raise(kNoCurrentRecord,
                      fmt::format("No current record: song {} is not in the catalogue", f_.CurrentSongCode));
      f_.LogError(procedure);
      return false;
    }
    row = std::move(*found);
  } catch (const CatalogueError& e) {
    f_.errors.raise(kDatabaseError, e.what());
    f_.LogError(procedure);
    return false;
  }
  f_.LblTitle.set_Visible(true);
  return true;
}

// The hide timer, then the one field of the row. An empty value means the song already
// has the target: nothing is written (an empty field would lose the song's category). The
// change is announced only once it is written; a failed write says so on the status line and
// in the log, and the caller keeps the old value.
bool Catalogue::CommonEnd(const char* procedure, const SongRecord& row, EditableField field, const std::string& value,
                          const std::string& change) {
  f_.Timer2keycode.set_Enabled(true);
  if (value.empty()) return false;
  const char* why = "歌庫錯誤";
  try {
    if (store_->UpdateField(row.code, field, value)) {
      f_.LblTitle.set_Caption(f_.CurrentSongName + " " + change);
      return true;
    }
    f_.errors.raise(kNoCurrentRecord, fmt::format("No current record: song {} is not in the catalogue", row.code));
    why = "歌庫無此歌曲";
  } catch (const CatalogueError& e) {
    f_.errors.raise(kDatabaseError, e.what());
    if (e.problem() == CatalogueProblem::ReadOnly) why = "歌庫唯讀";
    if (e.problem() == CatalogueProblem::Locked) why = "歌庫使用中";
  }
  f_.LogError(procedure);
  f_.LblTitle.set_Caption(f_.CurrentSongName + " 無法" + change + " - " + why);
  return false;
}

void Catalogue::ChangeSongMDB() {
  SongRecord row;
  if (!CommonStart("ChangeSongMDB", row)) return;
  // The song's stored channel decides; a stereo song counts as a right-channel one.
  const std::string current = row.channel == "立體" ? "右" : row.channel;
  std::string value;
  std::string change;
  int order = 0;
  if (current == "右") {
    value = "左";
    change = "改左聲道";
    order = 1;
  } else if (current == "左") {
    value = "右";
    change = "改右聲道";
    order = 2;
  }
  if (value.empty()) {
    f_.TxtSongKey4 = current;
    CommonEnd("ChangeSongMDB", row, EditableField::KtvChannel, value, change);
    return;
  }
  if (!CommonEnd("ChangeSongMDB", row, EditableField::KtvChannel, value, change)) return;
  // Written: the playing song switches channel at once.
  f_.TxtSongKey4 = value;
  f_.sldChannelOrder.set(order);
  if (channel_order_changed) channel_order_changed();
}

void Catalogue::ChangeSongSex() {
  SongRecord row;
  if (!CommonStart("ChangeSongSex", row)) return;
  const std::string target = kSexTargets[static_cast<std::size_t>(Advance(SexStep, kSexTargets.size()))];
  const std::string value = FirstCharNoBlanks(row.sex) != FirstCharNoBlanks(target) ? target : "";
  if (CommonEnd("ChangeSongSex", row, EditableField::Sex, value, "改" + target) && f_.TxtSongKey1 == row.code) {
    f_.TxtSongKey5 = value;
  }
}

void Catalogue::ChangeSongLang() {
  SongRecord row;
  if (!CommonStart("ChangeSongLang", row)) return;
  const std::string target = kLangTargets[static_cast<std::size_t>(Advance(LangStep, kLangTargets.size()))];
  const std::string value = FirstCharNoBlanks(row.lang) != FirstCharNoBlanks(target) ? target : "";
  if (CommonEnd("ChangeSongLang", row, EditableField::Lang, value, "改" + target) && f_.TxtSongKey1 == row.code) {
    f_.TxtSongKey6 = value;
  }
}

void Catalogue::ChangeRndSong() {
  SongRecord row;
  if (!CommonStart("ChangeRndSong", row)) return;
  const auto s = static_cast<std::size_t>(Advance(RandomLangStep, kRandomTargets.size()));
  const std::string target = kRandomTargets[s];
  if (s >= 8) f_.LblTitle.set_Caption(std::string("隨機播:") + " 改" + target);
  if (FirstCharNoBlanks(f_.settings.RandomLanguage) == FirstCharNoBlanks(target)) return;  // already set
  f_.LblTitle.set_Caption(std::string("隨機播:") + " 改" + target);
  f_.deffile.KeySection = "隨機播";
  f_.deffile.KeyKey = "語言";
  f_.deffile.KeyValue = target;
  f_.deffile.WriteSetting();
  f_.settings.RandomLanguage = target;
}

}  // namespace vocari::catalogue
