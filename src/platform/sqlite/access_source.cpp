/*
 * Reads the KTV table of an Access database through mdbtools as a catalogue row source. AccessFile
 * checks the path and the file header, opens the database and reads its catalogue. OpenTable finds
 * a table by name and wraps it in MdbTableReader, which binds each text-capable column to a fixed
 * buffer and yields rows as optional strings. AccessCatalogueSource maps those columns to
 * catalogue columns by name and turns each row into a SongRecord. Every failure is an ImportError
 * whose message starts with the file name.
 */
#include "platform/sqlite/access_source.h"

#include <fmt/format.h>
#include <mdbtools.h>
#include <strings.h>

#include <array>
#include <fstream>

namespace vocari::sqlite {

using catalogue::ImportError;

namespace {

// An Access file starts with a page whose bytes 4..19 name the engine.
std::string HeaderProblem(const std::filesystem::path& file) {
  // An empty result means the header passed; any other text is appended to the file name by the
  // caller.
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot be opened";
  std::array<char, 20> header{};
  in.read(header.data(), header.size());
  if (in.gcount() < static_cast<std::streamsize>(header.size())) return "not an Access database (file too short)";
  // The 15 bytes from offset 4 must equal one of the two engine names exactly.
  const std::string_view engine(header.data() + 4, 15);
  if (engine != "Standard Jet DB" && engine != "Standard ACE DB") return "not an Access database";
  return {};
}

// Each bound column gets a buffer of this many bytes, and Next keeps at most kBindSize - 1 of
// them.
constexpr std::size_t kBindSize = 16384;

class MdbTableReader final : public AccessTable {
 public:
  explicit MdbTableReader(MdbTableDef* table) : table_(table) {
    // Columns are read before binding, and the table is rewound so the first fetch returns the
    // first row.
    mdb_read_columns(table_);
    mdb_rewind_table(table_);
    const auto count = table_->num_cols;
    buffers_.resize(count);
    lengths_.resize(count, 0);
    for (unsigned i = 0; i < count; ++i) {
      auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
      names_.emplace_back(col->name);
      // OLE and binary columns keep an empty buffer and stay unbound; Next treats that empty
      // buffer as the mark to leave the value nullopt. Bound columns are numbered from 1, hence i
      // + 1.
      if (col->col_type == MDB_OLE || col->col_type == MDB_BINARY) continue;  // never text
      buffers_[i].assign(kBindSize, '\0');
      mdb_bind_column(table_, static_cast<int>(i + 1), buffers_[i].data(), &lengths_[i]);
    }
  }
  ~MdbTableReader() override { mdb_free_tabledef(table_); }

  const std::vector<std::string>& ColumnNames() const override { return names_; }
  std::size_t DeclaredRows() const override { return table_->num_rows; }

  bool Next(std::vector<std::optional<std::string>>& values) override {
    // Resetting the lengths before each fetch stops a length left over from the previous row being
    // reused for this one.
    for (auto& len : lengths_) len = 0;
    if (!mdb_fetch_row(table_)) return false;
    values.assign(names_.size(), std::nullopt);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (buffers_[i].empty()) continue;
      // The bound length is 0 for NULL; text is NUL-terminated in the buffer.
      if (lengths_[i] <= 0) continue;
      // A bound length of 20000, for example, is capped at 16383, and strnlen also stops at the
      // first NUL.
      const auto n = std::min(static_cast<std::size_t>(lengths_[i]), kBindSize - 1);
      values[i] = std::string(buffers_[i].data(), strnlen(buffers_[i].data(), n));
    }
    return true;
  }

 private:
  MdbTableDef* table_;
  std::vector<std::string> names_;
  std::vector<std::string> buffers_;
  std::vector<int> lengths_;
};

class AccessCatalogueSource final : public catalogue::RowSource {
 public:
  AccessCatalogueSource(std::unique_ptr<AccessFile> file, std::unique_ptr<AccessTable> table)
      : file_(std::move(file)), table_(std::move(table)) {
    // column_of_field_ gives, for each table field by position, its catalogue column; an index at
    // or past kColumnCount marks an unknown name, which is noted here and skipped in Next.
    const auto& names = table_->ColumnNames();
    for (const auto& name : names) {
      const auto column = catalogue::ColumnIndex(name);
      column_of_field_.push_back(column);
      if (column >= catalogue::kColumnCount) notes_.push_back(fmt::format("column \"{}\" ignored", name));
    }
    std::array<bool, catalogue::kColumnCount> present{};
    for (const auto c : column_of_field_) {
      if (c < catalogue::kColumnCount) present[c] = true;
    }
    // Only KtvCode is required; other absent columns are just noted and left empty in every
    // record.
    if (!present[static_cast<std::size_t>(catalogue::Column::KtvCode)]) {
      throw ImportError(fmt::format("{}: table KTV has no column KtvCode", file_->file().string()));
    }
    std::string missing;
    for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) {
      if (!present[i]) missing += (missing.empty() ? "" : ", ") + std::string(catalogue::kColumnNames[i]);
    }
    if (!missing.empty()) notes_.push_back("columns not in the table, left empty: " + missing);
  }

  // Each row starts from a fresh record, so a NULL or unknown field keeps its default; love_song
  // defaults to "0".
  bool Next(catalogue::SourceRow& row) override {
    if (!table_->Next(values_)) return false;
    row.record = catalogue::SongRecord{};
    row.record.love_song.assign(1, '0');  // no category (assign: avoids a GCC 12 -Wrestrict false alarm)
    for (std::size_t i = 0; i < values_.size(); ++i) {
      const auto column = column_of_field_[i];
      if (column < catalogue::kColumnCount && values_[i]) row.record.field(column) = std::move(*values_[i]);
    }
    // Positions count from 1 in read order, so the third row read gets position 3.
    row.position = ++position_;
    row.problem.clear();
    return true;
  }

  std::vector<std::string> Notes() const override { return notes_; }

 private:
  // Declared before table_, so the table reader is destroyed first and the database handle is
  // closed after it.
  std::unique_ptr<AccessFile> file_;
  std::unique_ptr<AccessTable> table_;
  std::vector<std::size_t> column_of_field_;
  std::vector<std::optional<std::string>> values_;
  std::vector<std::string> notes_;
  std::size_t position_ = 0;
};

}  // namespace

struct AccessFile::Impl {
  MdbHandle* mdb = nullptr;
  ~Impl() {
    if (mdb != nullptr) mdb_close(mdb);
  }
};

// The checks run in order: regular file, header, mdb_open, then catalogue. If a later step throws,
// impl_ is already built, so its destructor still closes an opened handle.
AccessFile::AccessFile(const std::filesystem::path& file) : file_(file), impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  // With ec, filesystem errors do not throw; exists then decides between "not a file" and "no such
  // file".
  if (!std::filesystem::is_regular_file(file, ec)) {
    throw ImportError(
        fmt::format("{}: {}", file.string(), std::filesystem::exists(file, ec) ? "not a file" : "no such file"));
  }
  if (auto problem = HeaderProblem(file); !problem.empty())
    throw ImportError(fmt::format("{}: {}", file.string(), problem));
  impl_->mdb = mdb_open(file.c_str(), MDB_NOFLAGS);
  if (impl_->mdb == nullptr)
    throw ImportError(fmt::format("{}: unsupported or damaged Access database", file.string()));
  if (mdb_read_catalog(impl_->mdb, MDB_TABLE) == nullptr) {
    throw ImportError(fmt::format("{}: the table list cannot be read (damaged file)", file.string()));
  }
}

AccessFile::~AccessFile() = default;

// Only user tables are listed, so system tables stay out of the message OpenAccessCatalogue
// builds.
std::vector<std::string> AccessFile::TableNames() const {
  std::vector<std::string> names;
  for (unsigned i = 0; i < impl_->mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(impl_->mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) names.emplace_back(entry->object_name);
  }
  return names;
}

// Names match case-insensitively, so "ktv" finds KTV, and the first match wins. A missing table
// gives nullptr, while an unreadable one throws.
std::unique_ptr<AccessTable> AccessFile::OpenTable(const std::string& name) {
  for (unsigned i = 0; i < impl_->mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(impl_->mdb->catalog, i));
    if (entry->object_type != MDB_TABLE || strcasecmp(entry->object_name, name.c_str()) != 0) continue;
    MdbTableDef* table = mdb_read_table(entry);
    if (table == nullptr) {
      throw ImportError(fmt::format("{}: table {} cannot be read (damaged file)", file_.string(), name));
    }
    // The reader owns the table definition and frees it in its destructor.
    return std::make_unique<MdbTableReader>(table);
  }
  return nullptr;
}

std::unique_ptr<catalogue::RowSource> OpenAccessCatalogue(const std::filesystem::path& file) {
  auto access = std::make_unique<AccessFile>(file);
  auto table = access->OpenTable("KTV");
  if (!table) {
    std::string tables;
    for (const auto& name : access->TableNames()) tables += (tables.empty() ? "" : ", ") + name;
    throw ImportError(
        fmt::format("{}: no table KTV (the file holds: {})", file.string(), tables.empty() ? "no tables" : tables));
  }
  return std::make_unique<AccessCatalogueSource>(std::move(access), std::move(table));
}

}  // namespace vocari::sqlite
