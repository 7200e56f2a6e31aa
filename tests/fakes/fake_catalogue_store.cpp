/*
 * Implements the in-memory catalogue. Every query runs a predicate over rows_ in table order
 * through Where, and Where calls CheckRead first, so fail_reads makes each of these reads throw.
 * Writes go either straight through UpdateField or through a FakeBatch. A FakeBatch copies the
 * rows at BeginBatch, edits its copy and swaps it into the store only on Commit, so a batch that
 * fails or is never committed leaves the store as it was. FakeCatalogueOpener decides whether a
 * catalogue exists, reports import progress in steps of 500 and hands out a store over its rows.
 */
#include "fakes/fake_catalogue_store.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "catalogue/text.h"

namespace vocari::fakes {

using catalogue::FirstChars;
using catalogue::LeadingNumber;
using catalogue::TrimBlanks;

namespace {

// A row's group is the first character of its sex field, as FirstChars returns it, trimmed of
// blanks. FindBySinger, ListSurnames and ListSingers all compare against this value.
std::string_view Group(const SongRecord& r) { return TrimBlanks(FirstChars(r.sex, 1)); }

// Favourites keeps rows whose trimmed love_song is neither empty nor "0", so "2" or "x" also count
// as favourites. Language compares lang untrimmed. with_path_only then also drops rows whose path
// holds only blanks.
bool Passes(const SongRecord& r, const SongFilter& filter) {
  switch (filter.kind) {
    case SongFilter::Kind::All: break;
    case SongFilter::Kind::Favourites: {
      const auto love = TrimBlanks(r.love_song);
      if (love.empty() || love == "0") return false;
      break;
    }
    case SongFilter::Kind::Language:
      if (r.lang != filter.language) return false;
      break;
  }
  return !filter.with_path_only || !TrimBlanks(r.path).empty();
}

// Maps an editable field to the row member it writes. LoveSong, and any value outside the enum,
// falls through to love_song.
std::string& FieldOf(SongRecord& r, EditableField field) {
  switch (field) {
    case EditableField::KtvChannel: return r.channel;
    case EditableField::Sex: return r.sex;
    case EditableField::Lang: return r.lang;
    case EditableField::LoveSong: break;
  }
  return r.love_song;
}

class FakeBatch final : public CatalogueWriteBatch {
 public:
  // Starts from a copy of the store's rows. With replace_all it starts from an empty list instead,
  // so Commit leaves only the rows upserted into this batch.
  FakeBatch(FakeCatalogueStore& store, bool replace_all) : store_(store), rows_(store.rows()) {
    if (replace_all) rows_.clear();
  }
  // Replaces the first row with the same code in place, keeping its position, or appends the row.
  // When codes repeat, only the first of them is touched.
  void Upsert(const SongRecord& row) override {
    auto found = std::find_if(rows_.begin(), rows_.end(), [&](const SongRecord& r) { return r.code == row.code; });
    if (found != rows_.end())
      *found = row;
    else
      rows_.push_back(row);
  }
  // Keeps the first row of each code and erases the later ones, returning how many went. For
  // example, codes A, B, A, A leave A, B and return 2.
  std::size_t RemoveLaterDuplicates() override {
    std::set<std::string> seen;
    const auto before = rows_.size();
    std::erase_if(rows_, [&](const SongRecord& r) { return !seen.insert(r.code).second; });
    return before - rows_.size();
  }
  std::size_t RewriteTextAsUtf8() override { return 0; }  // the fake holds only UTF-8
  // Removes every row with this code, not just the first.
  void Remove(std::string_view code) override {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [&](const SongRecord& r) { return r.code == code; }),
                rows_.end());
  }
  // Throws before touching the store when fail_writes is set, so the store keeps its old rows. On
  // success the batch's list moves into the store.
  void Commit() override {
    if (store_.fail_writes) throw CatalogueError("fake catalogue: write failed", store_.write_problem);
    store_.rows() = std::move(rows_);
  }

 private:
  FakeCatalogueStore& store_;
  std::vector<SongRecord> rows_;
};

}  // namespace

void FakeCatalogueStore::CheckRead() const {
  if (fail_reads) throw CatalogueError("fake catalogue: read failed");
}

std::vector<SongRecord> FakeCatalogueStore::Where(const std::function<bool(const SongRecord&)>& keep) const {
  CheckRead();
  std::vector<SongRecord> out;
  std::copy_if(rows_.begin(), rows_.end(), std::back_inserter(out), keep);
  return out;
}

// When codes repeat, the first match in table order wins.
std::optional<SongRecord> FakeCatalogueStore::FindByCode(std::string_view code) {
  auto found = Where([&](const SongRecord& r) { return r.code == code; });
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::vector<SongRecord> FakeCatalogueStore::FindByLanguageAndCount(std::string_view lang, long long count) {
  return Where([&](const SongRecord& r) { return r.lang == lang && LeadingNumber(r.num) == count; });
}

// A row of the language qualifies either by a leading number above 9 or by a num text equal to
// count_text once both are trimmed of blanks.
std::vector<SongRecord> FakeCatalogueStore::FindByLanguageLongTitles(std::string_view lang,
                                                                     std::string_view count_text) {
  return Where([&](const SongRecord& r) {
    return r.lang == lang && (LeadingNumber(r.num) > 9 || TrimBlanks(r.num) == TrimBlanks(count_text));
  });
}

// Whole compares the full trimmed singer. Otherwise only what FirstChars takes (6 characters) is
// compared after trimming, so name must be given in that shortened form.
std::vector<SongRecord> FakeCatalogueStore::FindBySinger(std::string_view group, std::string_view name,
                                                         SingerMatch match) {
  return Where([&](const SongRecord& r) {
    const auto singer = match == SingerMatch::Whole ? TrimBlanks(r.singer) : TrimBlanks(FirstChars(r.singer, 6));
    return Group(r) == group && singer == name;
  });
}

// Exact, untrimmed comparison on note. FindByLoveSong does the same with love_song, unlike the
// Favourites filter, which trims.
std::vector<SongRecord> FakeCatalogueStore::FindByNote(std::string_view note) {
  return Where([&](const SongRecord& r) { return r.note == note; });
}

std::vector<SongRecord> FakeCatalogueStore::FindByLoveSong(std::string_view category) {
  return Where([&](const SongRecord& r) { return r.love_song == category; });
}

// The distinct trimmed first characters of singers in the group, sorted by the set's byte order.
// Unlike ListSingers, this does not exclude rows with blank singers.
std::vector<std::string> FakeCatalogueStore::ListSurnames(std::string_view group) {
  std::set<std::string> names;
  for (const auto& r : Where([&](const SongRecord& r) { return Group(r) == group; })) {
    names.emplace(TrimBlanks(FirstChars(r.singer, 1)));
  }
  return {names.begin(), names.end()};
}

// Collects the untrimmed singer text, so names that differ only in surrounding blanks appear as
// separate entries.
std::vector<std::string> FakeCatalogueStore::ListSingers(std::string_view group, std::string_view surname) {
  std::set<std::string> names;
  for (const auto& r : Where([&](const SongRecord& r) {
         return Group(r) == group && TrimBlanks(FirstChars(r.singer, 1)) == surname && !TrimBlanks(r.singer).empty();
       })) {
    names.insert(r.singer);
  }
  return {names.begin(), names.end()};
}

std::int64_t FakeCatalogueStore::CountSongs(const SongFilter& filter) {
  return static_cast<std::int64_t>(Where([&](const SongRecord& r) { return Passes(r, filter); }).size());
}

// index is zero-based into the filtered rows in table order. A negative or past-the-end index
// gives nullopt.
std::optional<SongRecord> FakeCatalogueStore::SongAt(const SongFilter& filter, std::int64_t index) {
  const auto rows = Where([&](const SongRecord& r) { return Passes(r, filter); });
  if (index < 0 || index >= static_cast<std::int64_t>(rows.size())) return std::nullopt;
  return rows[static_cast<std::size_t>(index)];
}

// These read rows_ directly rather than through Where, so they call CheckRead themselves.
std::int64_t FakeCatalogueStore::RowCount() {
  CheckRead();
  return static_cast<std::int64_t>(rows_.size());
}

bool FakeCatalogueStore::HasRows() {
  CheckRead();
  return !rows_.empty();
}

// fail_writes is checked before the search, so a failing store throws even for an unknown code.
// Only the first row with the code is changed and counted in writes; false means no row matched.
bool FakeCatalogueStore::UpdateField(std::string_view code, EditableField field, std::string_view value) {
  if (fail_writes) throw CatalogueError("fake catalogue: write failed", write_problem);
  for (auto& r : rows_) {
    if (r.code != code) continue;
    FieldOf(r, field) = std::string(value);
    ++writes;
    return true;
  }
  return false;
}

void FakeCatalogueStore::ForEachRow(const std::function<void(const SongRecord&)>& visit) {
  CheckRead();
  for (const auto& r : rows_) visit(r);
}

// The batch holds a reference to this store, so the store must outlive it.
std::unique_ptr<CatalogueWriteBatch> FakeCatalogueStore::BeginBatch(bool replace_all) {
  return std::make_unique<FakeBatch>(*this, replace_all);
}

// The asked folder is recorded before fail_with can throw. Presence comes from exists when it is
// set. Otherwise the folder is scanned for an entry whose upper-cased name is KTV.DB or KTV.MDB,
// and a folder that cannot be read counts as absent.
CatalogueOpener::Opened FakeCatalogueOpener::OpenCatalogue(const std::filesystem::path& install_folder,
                                                           const std::function<bool(std::size_t)>& progress) {
  asked_folder = install_folder;
  if (!fail_with.empty()) throw CatalogueError(fail_with, fail_problem);
  Opened result;
  bool present = false;
  if (exists) {
    present = *exists;
  } else {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(install_folder, ec), end; !ec && it != end; it.increment(ec)) {
      auto name = it->path().filename().string();
      for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      present = present || name == "KTV.DB" || name == "KTV.MDB";
    }
  }
  if (!present) return result;
  // Reports 500, 1000 and so on, up to import_rows. With import_rows 1200 the callbacks get 500
  // and 1000 only. A false return from progress gives a result with no store.
  for (std::size_t done = 500; done <= import_rows; done += 500) {
    if (progress && !progress(done)) return result;
  }
  // The store starts from a copy of rows. opened keeps a raw pointer while ownership goes to the
  // caller.
  auto store = std::make_unique<FakeCatalogueStore>(rows);
  opened = store.get();
  result.store = std::move(store);
  result.imported = import_rows > 0;
  result.rows_imported = import_rows;
  return result;
}

}  // namespace vocari::fakes
