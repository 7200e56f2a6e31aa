#pragma once
// The song catalogue as the main window uses it: the connection (Data1 and Data2), the
// current record (Form1's TxtSongKey1..8), the result grid MSFlexGrid1 with its snapshot and
// five-line result page, lookup by number, and the edits made from the keypad.
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/result_grid.h"
#include "catalogue/song_record.h"
#include "platform/catalogue_store.h"

namespace vocari {
class Form1;
}

namespace vocari::catalogue {

class Catalogue {
 public:
  explicit Catalogue(Form1& form);
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  ~Catalogue();

  // --- The connection ---------------------------------------------------------------
  // Start-up: opens the install folder's catalogue once for the life of the program,
  // importing an Access KTV.MDB first when there is no KTV.db yet (progress on the status
  // line). False when the folder has no usable catalogue; the reason is in last_error(),
  // and, when there is a catalogue that cannot be used (damaged, not a database, wrong
  // tables, a folder, locked), in unusable_message() for the start-up box.
  bool BindCatalogue();
  // For tests and tools: a store opened elsewhere.
  void Bind(std::unique_ptr<CatalogueStore> store);
  bool bound() const { return store_ != nullptr; }
  // The open catalogue, null before binding. The category searches query it directly.
  CatalogueStore* store() { return store_.get(); }
  const std::string& last_error() const { return last_error_; }
  const std::string& unusable_message() const { return unusable_message_; }

  // Data2 (the whole table) holds at least one row.
  bool Data2HasRows();
  // Data1 holds at least one row: until the first lookup or search it is the whole table, then
  // that lookup's or search's result.
  bool Data1HasRows() { return data1_is_table_ ? Data2HasRows() : MSFlexGrid1.rows() > 0; }

  // Makes rows the record source of Data1: the grid holds them, its current row and the
  // current record (TxtSongKey1..8) move to the first one. No rows leave the current
  // record as it was.
  void SetData1Rows(std::vector<SongRecord> rows);
  // Moves Data1 to the grid's current row: the current record follows.
  void MoveData1ToGridRow();
  // The current record as a song record (TxtSongKey1..8).
  SongRecord CurrentRecord() const;

  // --- Lookup by number and the result page -------------------------------------------
  std::string TxtSongCode;  // the number to look up
  std::string MyQuery;      // the condition of the last lookup, for the record
  ResultGrid MSFlexGrid1;

  void CmdSearchKey_Click();
  void SearchNumMDB();
  void SnapshotResultGrid();
  void ShowResultPage();
  void CloseWordNum();
  const ResultSnapshot& snapshot() const { return snapshot_; }

  // --- Catalogue edits ----------------------------------------------------------------
  std::int16_t SexStep = 0;         // 0..3
  std::int16_t LangStep = 0;        // 0..7
  std::int16_t RandomLangStep = 0;  // 0..9

  void ChangeSongMDB();
  void ChangeSongSex();
  void ChangeSongLang();
  void ChangeRndSong();
  // The change handler of sldChannelOrder (the channel switch of the playing song), run
  // when the channel swap sets the slider.
  std::function<void()> channel_order_changed;

 private:
  bool CommonStart(const char* procedure, SongRecord& row);
  // Writes the field; false (logged, with the failure on the status line) when it could not.
  bool CommonEnd(const char* procedure, const SongRecord& row, EditableField field, const std::string& value,
                 const std::string& change);
  void SetCurrentRecord(const SongRecord& row);

  Form1& f_;
  std::unique_ptr<CatalogueStore> store_;
  ResultSnapshot snapshot_;
  std::string last_error_;
  std::string unusable_message_;
  bool data1_is_table_ = true;  // no lookup or search has replaced Data1's rows yet
};

}  // namespace vocari::catalogue
