/*
 * Keeps the song reservation queue as eight parallel string columns, with index 0 the playing
 * song. set_count keeps the window's QueueCount and TxtSongSum text equal to the column length.
 * AppendCurrentRecord adds the record last looked up, InsertSong moves the last pick up to index 1
 * through the scratch columns, and DelSong drops index 0. Song5File toggles a status-line view of
 * the queue. Changes that resize the columns loop over columns(), so all eight move together, and
 * in_step checks that.
 */
#include "queue/reservation_queue.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "app/form1.h"
#include "util/text_encoding.h"

namespace vocari::queue {

namespace {
constexpr const char* kAlreadyQueued = "【 此歌已點 】";
constexpr const char* kAlreadyInserted = "【歌曲已插過】";
constexpr const char* kInserted = "【插歌優先】";
constexpr const char* kAllSongsPlayed = "【 全部歌曲播完 】";
}  // namespace

// from_chars parses leading digits. For example, "12" gives 12, and "3x" gives 3 because parsing
// stops at the first non-digit. An empty string, a leading blank, letters or an out-of-range
// number give 0.
int SongSum(const std::string& text) {
  int n = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() ? n : 0;
}

ReservationQueue::ReservationQueue(Form1& form) : f_(form) {}

// Same order as append_row's row and scratch_columns, so index c names the same field in all
// three.
std::array<Column*, 8> ReservationQueue::columns() {
  return {&LstSong, &LstSongName, &LstSinger, &LstChannel, &LstSex, &LstLang, &LstNum, &LstSongPath};
}

std::array<const Column*, 8> ReservationQueue::columns() const {
  return {&LstSong, &LstSongName, &LstSinger, &LstChannel, &LstSex, &LstLang, &LstNum, &LstSongPath};
}

std::array<Column*, 8> ReservationQueue::scratch_columns() {
  return {&LstSong2, &LstSongName2, &LstSinger2, &LstChannel2, &LstSex2, &LstLang2, &LstNum2, &LstSongPath2};
}

bool ReservationQueue::in_step() const {
  for (const Column* c : columns())
    if (c->size() != LstSong.size()) return false;
  // The scratch columns are listed directly because scratch_columns() is not const.
  for (const Column* c :
       {&LstSong2, &LstSongName2, &LstSinger2, &LstChannel2, &LstSex2, &LstLang2, &LstNum2, &LstSongPath2})
    if (!c->empty()) return false;
  return static_cast<std::size_t>(f_.QueueCount) == LstSong.size();
}

void ReservationQueue::append_row(const std::array<std::string, 8>& row) {
  auto cols = columns();
  for (std::size_t i = 0; i < cols.size(); ++i) cols[i]->push_back(row[i]);
}

void ReservationQueue::set_count(std::size_t n) {
  // QueueCount is 16-bit. AppendCurrentRecord stops below its maximum, so appends never make this
  // cast wrap.
  f_.QueueCount = static_cast<std::int16_t>(n);
  f_.TxtSongSum = std::to_string(n);
}

void ReservationQueue::Clear() {
  for (Column* c : columns()) c->clear();
  for (Column* c : scratch_columns()) c->clear();
  set_count(0);
}

bool ReservationQueue::AppendCurrentRecord() {
  const std::string& code = f_.catalogue.TxtSongCode;
  // Only the last entry is compared, so the same number queued earlier, with other songs in
  // between, is accepted. The refusal holds the screen for one second.
  if (!LstSong.empty() && LstSong.back() == code) {
    f_.LblTitle2.set_Caption("");
    f_.LblTitle.set_Visible(true);
    f_.LblTitle.set_Caption(kAlreadyQueued);
    f_.WaitSeconds(1);
    return false;
  }
  // The count is a 16-bit number: a queue that long is refused rather than wrapped.
  if (LstSong.size() >= static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return false;
  f_.LblTitle.set_Visible(true);
  f_.LblTitle.set_Caption(code + " " + f_.TxtSongKey2);
  append_row({code, f_.TxtSongKey2, f_.TxtSongKey3, f_.TxtSongKey4, f_.TxtSongKey5, f_.TxtSongKey6, f_.TxtSongKey7,
              f_.TxtSongKey8});
  set_count(LstSong.size());
  // A count of "1" means this is the first entry. Timer1keycode then starts it, since its tick
  // plays entry 0 while the count is at most 1.
  if (f_.TxtSongSum == "1") f_.Timer1keycode.set_Enabled(true);
  f_.loader.PrefetchNext();
  return true;
}

void ReservationQueue::InsertSong() {
  if (!f_.InsertAllowed) return;
  // With fewer than three entries there is nothing to jump over: with two, the last pick is
  // already at index 1. Inserting is refused during random play.
  if (f_.catalogue.TxtSongCode.empty() || LstSong.size() < 3 || f_.RandomPlaying) return;
  // Refused when entry 1 already has this title while InsertFirst is set.
  if (LstSongName[1] == f_.TxtSongKey2 && f_.InsertFirst) {
    f_.LblTitle.set_Caption(kAlreadyInserted);
    f_.Timer2keycode.set_Enabled(true);
    f_.LblTitle.set_Visible(true);
    return;
  }
  // The song moved is the last pick, which the current record still shows. When they differ
  // (the last number typed was refused by the lookup) nothing is moved: the current record
  // is not in the queue, and copying it in would drop the real last entry.
  if (LstSong.back() != f_.TxtSongKey1) return;

  auto cols = columns();
  auto scratch = scratch_columns();
  const std::size_t last = LstSong.size() - 1;
  // Each column is rebuilt in scratch as entry 0, the last entry, then entries 1 to last-1. For
  // example, [P,A,B,C] becomes [P,C,A,B].
  for (std::size_t c = 0; c < cols.size(); ++c) {
    Column& from = *cols[c];
    Column& to = *scratch[c];
    to.push_back(from[0]);
    to.push_back(from[last]);
    for (std::size_t i = 1; i < last; ++i) to.push_back(from[i]);
    from = std::move(to);
    // Clearing the moved-from scratch column leaves it empty, as in_step requires.
    to.clear();
  }
  f_.loader.PrefetchNext();
  f_.LblTitle.set_Caption(std::string(kInserted) + LstSongName[1]);
  f_.LblTitle.set_Visible(true);
  f_.Timer2keycode.set_Enabled(true);
  // With InsertFirst cleared, the title check at the top no longer refuses an insert.
  f_.InsertFirst = false;
}

void ReservationQueue::DelSong() {
  // A count that is 0 or not a number falls through to the reset below.
  if (SongSum(f_.TxtSongSum) >= 1) {
    f_.catalogue.TxtSongCode.clear();
    // During random play the count reads 1 over empty columns: there is no entry to remove.
    if (LstSong.empty()) return;
    // Erasing the front of every column shifts the next song into index 0.
    for (Column* c : columns()) c->erase(c->begin());
    set_count(LstSong.size());
    return;
  }
  // Both the count and its text go back to zero, and the marquee stops.
  f_.QueueCount = 0;
  f_.TxtSongSum = "0";
  f_.TmrLabelSong.set_Enabled(false);
}

void ReservationQueue::Song5File() {
  f_.TmrFlashWord.set_Enabled(false);
  // A hidden status line counts as "not shown", so the next call shows the queue rather than
  // hiding it.
  if (!f_.LblTitle.Visible()) f_.QueueShown = false;
  f_.LblTitle2.set_Caption("");
  const bool was_shown = f_.QueueShown;
  f_.QueueShown = !was_shown;

  // The second call of a pair hides the queue, except that during random play it shows the random
  // pick instead.
  if (was_shown) {
    if (f_.RandomPlaying) {
      f_.TmrLabelSong.set_Enabled(false);
      f_.LblTitle.set_CaptionAligmend(1);
      f_.LblTitle.set_Caption("【歌號:" + RandomCode + " " + f_.TxtSongKey5 + " " + RandomName + "】");
      f_.LblTitle.set_Visible(true);
    } else {
      f_.LblTitle.set_Caption("");
      f_.TmrLabelSong.set_Enabled(false);
      f_.LblTitle3.set_Visible(false);
    }
    f_.Timer2keycode.set_Enabled(true);
    return;
  }

  const int sum = SongSum(f_.TxtSongSum);
  QueueText.clear();
  // Lists entries 1 to sum-1, also bounded by the column length, since during random play the
  // count is 1 over empty columns. For example, sum 3 and names [P,A,B] give "1:A 2:B ".
  for (int i = 1; i < sum && static_cast<std::size_t>(i) < LstSongName.size(); ++i)
    QueueText += std::to_string(i) + ":" + LstSongName[static_cast<std::size_t>(i)] + " ";
  f_.TmrLabelSong.set_Enabled(true);
  f_.LblTitle3.set_Visible(false);
  if (f_.RandomPlaying) {
    f_.LblTitle.set_Caption(" 【隨機播】 歌號:" + RandomCode + " " + RandomName + " ");
    f_.LblTitle.set_Visible(true);
    return;
  }
  // The marquee goes off here. It is turned on again at the end, but stays off on the early return
  // below, where the line is shown without scrolling.
  f_.TmrLabelSong.set_Enabled(false);
  const std::string playing = f_.CurrentSongCode + " " + f_.CurrentSongName;
  if (sum <= 0) {
    if (!f_.CaptionGoodBye.Visible()) {
      f_.LblTitle.set_Caption(" 【待播 0 首】  【現播歌曲: " + playing + " 】  " + QueueText + " ");
      // Without the marquee nothing else would bring a hidden status line back.
      f_.LblTitle.set_Visible(true);
      return;
    }
    f_.LblTitle.set_Caption(kAllSongsPlayed);
  } else {
    // The waiting count leaves out entry 0, the song playing now.
    f_.LblTitle.set_Caption(" 【待播 " + std::to_string(sum - 1) + " 首】  【現播歌曲: " + playing + "】  " +
                            QueueText + " ");
    f_.Timer2keycode.set_Enabled(false);
  }
  f_.TmrLabelSong.set_Enabled(true);
}

// Removes the last typed character by character count rather than by byte, so a multi-byte
// character goes whole. A single character leaves the line empty.
void ReservationQueue::DelBack() {
  if (f_.settings.KeySoundOn) f_.platform.sound.Beep(100, 50);
  const std::string typed = f_.LblTitle2.text();
  if (typed.empty()) return;
  const std::size_t n = text::count_chars(typed);
  f_.LblTitle2.set_Caption(n < 2 ? std::string() : std::string(text::take_chars(typed, n - 1)));
  f_.LblTitle2.set_Visible(true);
}

}  // namespace vocari::queue
