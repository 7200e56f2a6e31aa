#pragma once
// The song catalogue as the jukebox sees it: the table KTV, reached only through the
// queries below. Every value is bound, never spliced into query text, so quotes and any
// other characters in titles, singers or codes are plain data.
//
// All calls run on the user-interface thread (the command-line tool has only that one).
// A failing call throws CatalogueError; the caller's error trap decides what follows.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/song_record.h"

namespace vocari {

// What kind of failure a CatalogueError is, for the user's message (the text says the rest).
enum class CatalogueProblem {
  Other,
  NotADatabase,  // the file is no SQLite database (random bytes, another format)
  Damaged,       // a database whose pages are malformed or cut short
  WrongSchema,   // no table KTV, or KTV lacks columns
  NotAFile,      // a directory or other non-file where the catalogue should be
  ReadOnly,      // a write to a catalogue that cannot be written
  Locked,        // another program holds the catalogue
};

class CatalogueError : public std::runtime_error {
 public:
  explicit CatalogueError(const std::string& message, CatalogueProblem problem = CatalogueProblem::Other)
      : std::runtime_error(message), problem_(problem) {}
  CatalogueProblem problem() const { return problem_; }

 private:
  CatalogueProblem problem_;
};

using catalogue::SongRecord;

// The rows random play may pick from.
struct SongFilter {
  enum class Kind { All, Favourites, Language };
  Kind kind = Kind::All;
  std::string language;         // Kind::Language: rows whose Lang equals it
  bool with_path_only = false;  // skip rows whose KtvPath is empty or blank
};

// How a singer search compares the name.
enum class SingerMatch {
  Whole,     // the trimmed Singer field equals the name
  FirstSix,  // the trimmed first six characters of Singer equal the name
};

// The only fields the jukebox ever changes.
enum class EditableField { KtvChannel, Sex, Lang, LoveSong };

// Many writes as one transaction (imports). Destroying an uncommitted batch rolls it
// back and leaves the catalogue exactly as it was.
class CatalogueWriteBatch {
 public:
  virtual ~CatalogueWriteBatch() = default;
  // Adds the row, or replaces the row with the same KtvCode in place (it keeps its position).
  virtual void Upsert(const SongRecord& row) = 0;
  // Repair of a damaged catalogue: deletes every row whose KtvCode an earlier row (in table
  // order) already has, so each number is unique again. Returns the number of rows deleted.
  virtual std::size_t RemoveLaterDuplicates() = 0;
  // Repair: rewrites every stored field that is not valid UTF-8 (a catalogue copied in raw
  // from a Big5 system) as the UTF-8 the program reads it as, so searches match it. Returns
  // the number of fields rewritten.
  virtual std::size_t RewriteTextAsUtf8() = 0;
  // Deletes the row with the code, if there is one (a scan removing a song whose file is gone).
  virtual void Remove(std::string_view code) = 0;
  virtual void Commit() = 0;
};

class CatalogueStore {
 public:
  virtual ~CatalogueStore() = default;

  // The row whose KtvCode equals the code.
  virtual std::optional<SongRecord> FindByCode(std::string_view code) = 0;

  // Category searches. Results come in table order; the caller sorts them.
  // Lang equals lang and the leading number of Num equals count.
  virtual std::vector<SongRecord> FindByLanguageAndCount(std::string_view lang, long long count) = 0;
  // Lang equals lang and either the leading number of Num is above 9 or the trimmed Num
  // equals the trimmed count_text (so "多" rows join the long-title group).
  virtual std::vector<SongRecord> FindByLanguageLongTitles(std::string_view lang, std::string_view count_text) = 0;
  // The trimmed first character of Sex equals group, and the singer matches name.
  virtual std::vector<SongRecord> FindBySinger(std::string_view group, std::string_view name, SingerMatch match) = 0;
  // KtvNote equals note.
  virtual std::vector<SongRecord> FindByNote(std::string_view note) = 0;
  // LoveSong equals category.
  virtual std::vector<SongRecord> FindByLoveSong(std::string_view category) = 0;

  // Singer lists of the pickers, each entry once, in no particular order.
  // Trimmed first characters of Singer among the rows of the group.
  virtual std::vector<std::string> ListSurnames(std::string_view group) = 0;
  // Singer fields (as stored) of the group whose trimmed first character equals surname;
  // blank names are left out.
  virtual std::vector<std::string> ListSingers(std::string_view group, std::string_view surname) = 0;

  // Random play: number of rows passing the filter, and the index-th of them
  // (0-based, table order).
  virtual std::int64_t CountSongs(const SongFilter& filter) = 0;
  virtual std::optional<SongRecord> SongAt(const SongFilter& filter, std::int64_t index) = 0;

  virtual std::int64_t RowCount() = 0;
  virtual bool HasRows() = 0;

  // Sets one field of the row with the code, as one transaction. False when no row has
  // the code (nothing is written). A catalogue that cannot be written, or that another
  // program holds, throws (ReadOnly, Locked) after at most a short wait.
  virtual bool UpdateField(std::string_view code, EditableField field, std::string_view value) = 0;

  // Every row in table order (export, statistics, checks).
  virtual void ForEachRow(const std::function<void(const SongRecord&)>& visit) = 0;

  // Starts a batch of writes; with replace_all the batch first empties the table.
  virtual std::unique_ptr<CatalogueWriteBatch> BeginBatch(bool replace_all) = 0;
};

// Finds and opens the catalogue of an install folder for the program.
class CatalogueOpener {
 public:
  virtual ~CatalogueOpener() = default;

  struct Opened {
    std::unique_ptr<CatalogueStore> store;  // null: the folder has no catalogue at all
    bool imported = false;                  // an Access catalogue was imported just now
    std::size_t rows_imported = 0;
  };

  // Opens "KTV.db". When only an Access "KTV.MDB" exists, imports it first into a new
  // KTV.db (the Access file is only read); progress gets the rows read so far and may
  // return false to abandon. Throws CatalogueError with a one-line reason.
  virtual Opened OpenCatalogue(const std::filesystem::path& install_folder,
                               const std::function<bool(std::size_t rows_read)>& progress) = 0;
};

}  // namespace vocari
