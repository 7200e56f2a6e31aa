#pragma once
// In-memory catalogue with the same query rules as the SQLite store. Rows keep the order
// they were added in (the table order). Failures can be switched on to test error traps.
#include <cstddef>
#include <vector>

#include "platform/catalogue_store.h"

namespace vocari::fakes {

class FakeCatalogueStore final : public CatalogueStore {
 public:
  FakeCatalogueStore() = default;
  explicit FakeCatalogueStore(std::vector<SongRecord> rows) : rows_(std::move(rows)) {}

  std::optional<SongRecord> FindByCode(std::string_view code) override;
  std::vector<SongRecord> FindByLanguageAndCount(std::string_view lang, long long count) override;
  std::vector<SongRecord> FindByLanguageLongTitles(std::string_view lang, std::string_view count_text) override;
  std::vector<SongRecord> FindBySinger(std::string_view group, std::string_view name, SingerMatch match) override;
  std::vector<SongRecord> FindByNote(std::string_view note) override;
  std::vector<SongRecord> FindByLoveSong(std::string_view category) override;
  std::vector<std::string> ListSurnames(std::string_view group) override;
  std::vector<std::string> ListSingers(std::string_view group, std::string_view surname) override;
  std::int64_t CountSongs(const SongFilter& filter) override;
  std::optional<SongRecord> SongAt(const SongFilter& filter, std::int64_t index) override;
  std::int64_t RowCount() override;
  bool HasRows() override;
  bool UpdateField(std::string_view code, EditableField field, std::string_view value) override;
  void ForEachRow(const std::function<void(const SongRecord&)>& visit) override;
  std::unique_ptr<CatalogueWriteBatch> BeginBatch(bool replace_all) override;

  const std::vector<SongRecord>& rows() const { return rows_; }
  std::vector<SongRecord>& rows() { return rows_; }

  // Every read throws CatalogueError while set.
  bool fail_reads = false;
  // Every write (UpdateField, batch commit) throws CatalogueError of this kind while set.
  bool fail_writes = false;
  CatalogueProblem write_problem = CatalogueProblem::Other;
  // Number of UpdateField calls that reached the rows.
  std::size_t writes = 0;

 private:
  void CheckRead() const;
  std::vector<SongRecord> Where(const std::function<bool(const SongRecord&)>& keep) const;

  std::vector<SongRecord> rows_;
};

// Hands out a FakeCatalogueStore over `rows`, or none when there is no catalogue.
class FakeCatalogueOpener final : public CatalogueOpener {
 public:
  Opened OpenCatalogue(const std::filesystem::path& install_folder,
                       const std::function<bool(std::size_t rows_read)>& progress) override;

  std::vector<SongRecord> rows;
  // Whether the folder has a catalogue; unset: as the real one, a KTV.db or KTV.MDB file
  // (any case) in the install folder.
  std::optional<bool> exists;
  // Rows reported through the progress callback, as if an Access catalogue were imported.
  std::size_t import_rows = 0;
  // Throws CatalogueError with this text and problem when not empty.
  std::string fail_with;
  CatalogueProblem fail_problem = CatalogueProblem::Other;
  // The store handed out last (owned by whoever opened it).
  FakeCatalogueStore* opened = nullptr;
  std::filesystem::path asked_folder;
};

}  // namespace vocari::fakes
