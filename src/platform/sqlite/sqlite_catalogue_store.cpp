#include "platform/sqlite/sqlite_catalogue_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "platform/sqlite/sqlite_db.h"
#include "util/text_encoding.h"

namespace vocari::sqlite {

namespace {

constexpr const char* kTableSql = R"sql(
CREATE TABLE IF NOT EXISTS KTV (
  KtvCode    TEXT NOT NULL,
  KtvName    TEXT NOT NULL DEFAULT '',
  Singer     TEXT NOT NULL DEFAULT '',
  KtvChannel TEXT NOT NULL DEFAULT '',
  Sex        TEXT NOT NULL DEFAULT '',
  Lang       TEXT NOT NULL DEFAULT '',
  Num        TEXT NOT NULL DEFAULT '',
  KtvPath    TEXT NOT NULL DEFAULT '',
  LoveSong   TEXT NOT NULL DEFAULT '0',
  KtvNote    TEXT NOT NULL DEFAULT ''
);
)sql";

// The expressions here must match the query texts below word for word, or SQLite will
// not use the index. The language index carries every column: the language lists are the
// longest results, and reading them from the index alone saves a table lookup per row.
constexpr const char* kCodeIndexSql = "CREATE UNIQUE INDEX IF NOT EXISTS ktv_code ON KTV(KtvCode);";
constexpr const char* kSearchIndexSql = R"sql(
CREATE INDEX IF NOT EXISTS ktv_lang_num2 ON KTV(Lang, CAST(Num AS INTEGER), KtvCode, KtvName, Singer, KtvChannel, Sex, Num,
                                                 KtvPath, LoveSong, KtvNote);
CREATE INDEX IF NOT EXISTS ktv_group_singer ON KTV(TRIM(SUBSTR(Sex, 1, 1)), TRIM(Singer));
CREATE INDEX IF NOT EXISTS ktv_group_singer6 ON KTV(TRIM(SUBSTR(Sex, 1, 1)), TRIM(SUBSTR(Singer, 1, 6)));
CREATE INDEX IF NOT EXISTS ktv_group_surname ON KTV(TRIM(SUBSTR(Sex, 1, 1)), TRIM(SUBSTR(Singer, 1, 1)), Singer);
CREATE INDEX IF NOT EXISTS ktv_note ON KTV(KtvNote);
CREATE INDEX IF NOT EXISTS ktv_love ON KTV(LoveSong);
)sql";

constexpr const char* kDropSearchIndexSql = R"sql(
DROP INDEX IF EXISTS ktv_lang_num2;
DROP INDEX IF EXISTS ktv_group_singer;
DROP INDEX IF EXISTS ktv_group_singer6;
DROP INDEX IF EXISTS ktv_group_surname;
DROP INDEX IF EXISTS ktv_note;
DROP INDEX IF EXISTS ktv_love;
)sql";

const std::string kSchemaSql = std::string(kTableSql) + kCodeIndexSql + kSearchIndexSql;

constexpr const char* kColumns = "KtvCode, KtvName, Singer, KtvChannel, Sex, Lang, Num, KtvPath, LoveSong, KtvNote";
const std::string kSelectColumns = std::string("SELECT ") + kColumns;
const std::string kSelect = kSelectColumns + " FROM KTV ";
const std::string kGroup = "TRIM(SUBSTR(Sex, 1, 1)) = ?1 ";

SongRecord ReadRow(const Stmt& stmt) {
  SongRecord row;
  for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) row.field(i) = stmt.Text(static_cast<int>(i));
  return row;
}

std::vector<SongRecord> ReadAll(Stmt& stmt) {
  std::vector<SongRecord> rows;
  while (stmt.Step()) rows.push_back(ReadRow(stmt));
  return rows;
}

// Rows whose rowid follows the record's columns, in rowid (catalogue) order. Sorted here rather
// than by ORDER BY: SQLite's sorter would copy every whole row of a large list once more.
std::vector<SongRecord> ReadAllInRowidOrder(Stmt& stmt) {
  std::vector<SongRecord> rows;
  std::vector<std::pair<long long, std::size_t>> ids;
  while (stmt.Step()) {
    ids.emplace_back(stmt.Int(static_cast<int>(catalogue::kColumnCount)), rows.size());
    rows.push_back(ReadRow(stmt));
  }
  if (std::is_sorted(ids.begin(), ids.end())) return rows;
  std::sort(ids.begin(), ids.end());
  std::vector<SongRecord> ordered;
  ordered.reserve(rows.size());
  for (const auto& [id, at] : ids) ordered.push_back(std::move(rows[at]));
  return ordered;
}

std::vector<std::string> ReadFirstColumn(Stmt& stmt) {
  std::vector<std::string> values;
  while (stmt.Step()) values.push_back(stmt.Text(0));
  return values;
}

// The distinct values of `column` among the rows matching `where`, in ascending order, as a
// recursive walk that finds each next value with one index seek; the caller adds a final
// WHERE on v.
std::string DistinctBySeeks(const std::string& column, const std::string& where) {
  const std::string next = "(SELECT " + column + " FROM KTV WHERE " + where;
  return "WITH RECURSIVE s(v) AS (SELECT " + next + "ORDER BY " + column + " LIMIT 1) UNION ALL SELECT " + next +
         "AND " + column + " > s.v ORDER BY " + column + " LIMIT 1) FROM s WHERE s.v IS NOT NULL) SELECT v FROM s ";
}

std::string FilterCondition(const SongFilter& filter) {
  std::string where = "WHERE 1 ";
  switch (filter.kind) {
    case SongFilter::Kind::All: break;
    // An empty LoveSong is "no category" just like "0".
    case SongFilter::Kind::Favourites: where += "AND TRIM(LoveSong) NOT IN ('', '0') "; break;
    case SongFilter::Kind::Language: where += "AND Lang = ?1 "; break;
  }
  if (filter.with_path_only) where += "AND TRIM(KtvPath) <> '' ";
  return where;
}

void BindFilter(Stmt& stmt, const SongFilter& filter) {
  if (filter.kind == SongFilter::Kind::Language) stmt.Bind(1, filter.language);
}

const char* ColumnName(EditableField field) {
  switch (field) {
    case EditableField::KtvChannel: return "KtvChannel";
    case EditableField::Sex: return "Sex";
    case EditableField::Lang: return "Lang";
    case EditableField::LoveSong: break;
  }
  return "LoveSong";
}

// The code index: unique, except in a catalogue that already lists a number twice, which
// keeps a plain index so it still opens and is fast (vocari-catalogue check --repair mends it).
void EnsureCodeIndex(Db& db) {
  try {
    db.Exec(kCodeIndexSql);
    db.Exec("DROP INDEX IF EXISTS ktv_code_any");
  } catch (const SqliteError& e) {
    if (e.code() != SQLITE_CONSTRAINT) throw;
    db.Exec("CREATE INDEX IF NOT EXISTS ktv_code_any ON KTV(KtvCode)");
  }
}

class SqliteBatch final : public CatalogueWriteBatch {
 public:
  SqliteBatch(Db& db, bool replace_all) : db_(db) {
    db_.Exec("BEGIN IMMEDIATE");
    open_ = true;
    if (replace_all) {
      // Refilling the whole table: building the search indexes once at the end is several
      // times faster than keeping them up to date row by row.
      db_.Exec("DELETE FROM KTV");
      db_.Exec(kDropSearchIndexSql);
      rebuild_indexes_ = true;
    }
  }
  ~SqliteBatch() override {
    if (!open_) return;
    try {
      db_.Exec("ROLLBACK");
    } catch (const CatalogueError&) {
      // The connection already rolled back (for instance after a full disk).
    }
  }

  void Upsert(const SongRecord& row) override {
    static const std::string sql = std::string("INSERT INTO KTV (") + kColumns +
                                   ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) "
                                   "ON CONFLICT (KtvCode) DO UPDATE SET KtvName = excluded.KtvName, "
                                   "Singer = excluded.Singer, KtvChannel = excluded.KtvChannel, Sex = excluded.Sex, "
                                   "Lang = excluded.Lang, Num = excluded.Num, KtvPath = excluded.KtvPath, "
                                   "LoveSong = excluded.LoveSong, KtvNote = excluded.KtvNote";
    auto stmt = db_.Prepare(sql);
    for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) stmt.Bind(static_cast<int>(i + 1), row.field(i));
    stmt.Run();
  }

  std::size_t RemoveLaterDuplicates() override {
    db_.Exec("DELETE FROM KTV WHERE rowid > (SELECT MIN(k.rowid) FROM KTV AS k WHERE k.KtvCode = KTV.KtvCode)");
    const auto removed = static_cast<std::size_t>(db_.Changes());
    EnsureCodeIndex(db_);
    return removed;
  }

  std::size_t RewriteTextAsUtf8() override {
    struct Fix {
      long long rowid;
      std::size_t column;
      std::string text;
    };
    std::vector<Fix> fixes;
    {
      auto stmt = db_.Prepare(std::string("SELECT rowid, ") + kColumns + " FROM KTV");
      while (stmt.Step()) {
        for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) {
          const int column = static_cast<int>(i + 1);
          if (!text::valid_utf8(stmt.RawText(column))) fixes.push_back({stmt.Int(0), i, stmt.Text(column)});
        }
      }
    }
    for (const auto& fix : fixes) {
      auto stmt =
          db_.Prepare(fmt::format("UPDATE KTV SET {} = ?1 WHERE rowid = ?2", catalogue::kColumnNames[fix.column]));
      stmt.Bind(1, fix.text).Bind(2, fix.rowid).Run();
    }
    return fixes.size();
  }

  void Remove(std::string_view code) override { db_.Prepare("DELETE FROM KTV WHERE KtvCode = ?1").Bind(1, code).Run(); }

  void Commit() override {
    if (rebuild_indexes_) db_.Exec(kSearchIndexSql);
    db_.Exec("COMMIT");
    open_ = false;
  }

 private:
  Db& db_;
  bool open_ = false;
  bool rebuild_indexes_ = false;
};

class SqliteCatalogueStore final : public CatalogueStore {
 public:
  explicit SqliteCatalogueStore(std::unique_ptr<Db> db) : db_(std::move(db)) {}

  std::optional<SongRecord> FindByCode(std::string_view code) override {
    // The first in table order when a damaged catalogue lists the number twice.
    auto stmt = db_->Prepare(kSelect + "WHERE KtvCode = ?1 ORDER BY rowid LIMIT 1");
    stmt.Bind(1, code);
    if (!stmt.Step()) return std::nullopt;
    return ReadRow(stmt);
  }

  std::vector<SongRecord> FindByLanguageAndCount(std::string_view lang, long long count) override {
    auto stmt = db_->Prepare(kSelectColumns + ", rowid FROM KTV WHERE Lang = ?1 AND CAST(Num AS INTEGER) = ?2");
    stmt.Bind(1, lang).Bind(2, count);
    return ReadAllInRowidOrder(stmt);
  }

  std::vector<SongRecord> FindByLanguageLongTitles(std::string_view lang, std::string_view count_text) override {
    // Two index ranges instead of one OR, which would read every row of the language. A
    // Num equal to the text has the text's leading number, so the second range is exact.
    auto stmt = db_->Prepare(kSelectColumns + ", rowid FROM KTV " +
                             "WHERE Lang = ?1 AND CAST(Num AS INTEGER) > 9 "
                             "UNION ALL " +
                             kSelectColumns + ", rowid FROM KTV " +
                             "WHERE Lang = ?1 AND CAST(Num AS INTEGER) = CAST(TRIM(?2) AS INTEGER) "
                             "AND NOT (CAST(Num AS INTEGER) > 9) AND TRIM(Num) = TRIM(?2)");
    stmt.Bind(1, lang).Bind(2, count_text);
    return ReadAllInRowidOrder(stmt);
  }

  std::vector<SongRecord> FindBySinger(std::string_view group, std::string_view name, SingerMatch match) override {
    const std::string singer = match == SingerMatch::Whole ? "TRIM(Singer) = ?2 " : "TRIM(SUBSTR(Singer, 1, 6)) = ?2 ";
    auto stmt = db_->Prepare(kSelect + "WHERE " + kGroup + "AND " + singer + "ORDER BY rowid");
    stmt.Bind(1, group).Bind(2, name);
    return ReadAll(stmt);
  }

  std::vector<SongRecord> FindByNote(std::string_view note) override {
    auto stmt = db_->Prepare(kSelect + "WHERE KtvNote = ?1 ORDER BY rowid");
    stmt.Bind(1, note);
    return ReadAll(stmt);
  }

  std::vector<SongRecord> FindByLoveSong(std::string_view category) override {
    auto stmt = db_->Prepare(kSelect + "WHERE LoveSong = ?1 ORDER BY rowid");
    stmt.Bind(1, category);
    return ReadAll(stmt);
  }

  // The picker lists skip through the surname index, one seek per distinct value, instead of
  // reading every song of the group (tens of thousands in a large catalogue).
  std::vector<std::string> ListSurnames(std::string_view group) override {
    auto stmt = db_->Prepare(DistinctBySeeks("TRIM(SUBSTR(Singer, 1, 1))", kGroup) + "WHERE v IS NOT NULL");
    stmt.Bind(1, group);
    return ReadFirstColumn(stmt);
  }

  std::vector<std::string> ListSingers(std::string_view group, std::string_view surname) override {
    auto stmt = db_->Prepare(DistinctBySeeks("Singer", kGroup + "AND TRIM(SUBSTR(Singer, 1, 1)) = ?2 ") +
                             "WHERE v IS NOT NULL AND TRIM(v) <> ''");
    stmt.Bind(1, group).Bind(2, surname);
    return ReadFirstColumn(stmt);
  }

  std::int64_t CountSongs(const SongFilter& filter) override {
    auto stmt = db_->Prepare("SELECT COUNT(*) FROM KTV " + FilterCondition(filter));
    BindFilter(stmt, filter);
    stmt.Step();
    return stmt.Int(0);
  }

  std::optional<SongRecord> SongAt(const SongFilter& filter, std::int64_t index) override {
    if (index < 0) return std::nullopt;
    auto stmt = db_->Prepare(kSelect + FilterCondition(filter) + "ORDER BY rowid LIMIT 1 OFFSET ?2");
    BindFilter(stmt, filter);
    stmt.Bind(2, static_cast<long long>(index));
    if (!stmt.Step()) return std::nullopt;
    return ReadRow(stmt);
  }

  std::int64_t RowCount() override {
    auto stmt = db_->Prepare("SELECT COUNT(*) FROM KTV");
    stmt.Step();
    return stmt.Int(0);
  }

  bool HasRows() override {
    auto stmt = db_->Prepare("SELECT EXISTS (SELECT 1 FROM KTV)");
    stmt.Step();
    return stmt.Int(0) != 0;
  }

  bool UpdateField(std::string_view code, EditableField field, std::string_view value) override {
    // One statement is one transaction: the row has either its old or its new value.
    auto stmt = db_->Prepare(fmt::format("UPDATE KTV SET {} = ?1 WHERE KtvCode = ?2", ColumnName(field)));
    stmt.Bind(1, value).Bind(2, code);
    stmt.Run();
    return db_->Changes() > 0;
  }

  void ForEachRow(const std::function<void(const SongRecord&)>& visit) override {
    auto stmt = db_->Prepare(kSelect + "ORDER BY rowid");
    while (stmt.Step()) visit(ReadRow(stmt));
  }

  std::unique_ptr<CatalogueWriteBatch> BeginBatch(bool replace_all) override {
    // While a file is being built its search indexes do not exist yet.
    return std::make_unique<SqliteBatch>(*db_, replace_all && !building_);
  }

  bool building_ = false;

 private:
  std::unique_ptr<Db> db_;
};

// Names the first required column the table lacks, or says the table is missing.
std::string SchemaProblem(Db& db) {
  std::set<std::string> present;
  auto stmt = db.Prepare("SELECT name FROM pragma_table_info('KTV')");
  while (stmt.Step()) present.insert(stmt.Text(0));
  if (present.empty()) return "no table KTV";
  std::string missing;
  for (const auto name : catalogue::kColumnNames) {
    if (present.count(std::string(name)) == 0) missing += (missing.empty() ? "" : ", ") + std::string(name);
  }
  if (!missing.empty()) return "table KTV lacks the column(s) " + missing;
  return {};
}

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// What can be told of an existing catalogue file before SQLite opens it: not a file, empty,
// or shorter than its own header says (a copy cut short). Throws with the reason.
void CheckCatalogueFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    throw CatalogueError(fmt::format("{}: no such catalogue file", file.string()));
  }
  if (std::filesystem::is_directory(status)) {
    throw CatalogueError(fmt::format("{}: is a folder, not a catalogue file", file.string()),
                         CatalogueProblem::NotAFile);
  }
  if (!std::filesystem::is_regular_file(status)) {
    throw CatalogueError(fmt::format("{}: is not a regular file", file.string()), CatalogueProblem::NotAFile);
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return;  // SQLite will say why it cannot read it
  if (size == 0) throw CatalogueError(fmt::format("{}: the file is empty", file.string()), CatalogueProblem::Damaged);
  unsigned char header[100] = {};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) return;  // SQLite's to judge
  // The size in pages is trusted only when the header was written by a version that keeps
  // it (its change counter equals the "version valid for" number), as SQLite does itself.
  const std::uint32_t page_size = header[16] == 0 && header[17] == 1 ? 65536u : (header[16] << 8) | header[17];
  const std::uint32_t pages = BigEndian32(header + 28);
  if (pages == 0 || BigEndian32(header + 24) != BigEndian32(header + 92)) return;
  // Pages still in a write-ahead log (a run that did not end cleanly) belong to the file too.
  const auto wal_size = std::filesystem::file_size(file.string() + "-wal", ec);
  if (!ec && wal_size > 0) return;
  const std::uintmax_t expected = std::uintmax_t{pages} * page_size;
  if (size < expected) {
    throw CatalogueError(fmt::format("{}: the file is cut short ({} of {} bytes); database disk image is malformed",
                                     file.string(), size, expected),
                         CatalogueProblem::Damaged);
  }
}

// The schema check on a freshly opened connection: a file SQLite cannot read, or one without
// the table KTV and its columns, throws with the reason.
void CheckSchema(Db& db, const std::filesystem::path& file, bool create_table) {
  std::string problem;
  try {
    problem = SchemaProblem(db);
  } catch (const SqliteError& e) {
    if (e.code() == SQLITE_NOTADB || e.code() == SQLITE_CORRUPT) {
      throw SqliteError(fmt::format("{}: not a catalogue database ({})", file.string(), sqlite3_errmsg(db.handle())),
                        e.code());
    }
    throw;
  }
  if (problem == "no table KTV" && create_table) {
    db.Exec(kTableSql);
    problem.clear();
  }
  if (!problem.empty()) {
    throw CatalogueError(fmt::format("{}: {}", file.string(), problem), CatalogueProblem::WrongSchema);
  }
}

std::unique_ptr<CatalogueStore> OpenWritable(const std::filesystem::path& file, OpenMode mode) {
  const int create = mode == OpenMode::Existing ? 0 : SQLITE_OPEN_CREATE;
  auto db = std::make_unique<Db>(file, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX);
  // A file without write permission opens read-only without a word: say so, and the
  // caller opens it the read-only way (which also works without a writable folder).
  if (db->ReadOnly()) throw SqliteError(fmt::format("{}: the file is read-only", file.string()), SQLITE_READONLY);
  CheckSchema(*db, file, mode != OpenMode::Existing);

  // Keep the hot part of a large catalogue in memory: searches touch rows all over the file.
  db->Exec("PRAGMA cache_size = -32768");
  db->Exec("PRAGMA mmap_size = 268435456");
  const bool building = mode == OpenMode::Build;
  if (building) {
    db->Exec("PRAGMA journal_mode = MEMORY");
    db->Exec("PRAGMA synchronous = OFF");
    db->Exec(kCodeIndexSql);
  } else {
    // WAL: readers never block the one writer, and an interrupted write leaves the last
    // committed state. FULL makes every committed edit survive a power cut.
    db->Exec("PRAGMA journal_mode = WAL");
    db->Exec("PRAGMA synchronous = FULL");
    EnsureCodeIndex(*db);
    db->Exec("DROP INDEX IF EXISTS ktv_lang_num");  // superseded by ktv_lang_num2
    db->Exec(kSearchIndexSql);
  }
  auto store = std::make_unique<SqliteCatalogueStore>(std::move(db));
  store->building_ = building;
  return store;
}

// A catalogue that cannot be written (read-only file or folder, full disk): searches work,
// edits throw ReadOnly. A WAL catalogue whose -shm file cannot be made (read-only folder, full
// disk) is read as an immutable file; nobody can change it there while the program runs.
std::unique_ptr<CatalogueStore> OpenReadOnly(const std::filesystem::path& file) {
  std::unique_ptr<Db> db;
  for (const char* query : {"mode=ro", "immutable=1"}) {
    try {
      db = std::make_unique<Db>(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, query);
      CheckSchema(*db, file, false);
      break;
    } catch (const SqliteError& e) {
      db.reset();
      if (!CannotWrite(e.code()) || std::string_view(query) == "immutable=1") throw;
    }
  }
  db->Exec("PRAGMA cache_size = -32768");
  db->Exec("PRAGMA mmap_size = 268435456");
  return std::make_unique<SqliteCatalogueStore>(std::move(db));
}

}  // namespace

const char* CatalogueSchemaSql() { return kSchemaSql.c_str(); }

std::unique_ptr<CatalogueStore> OpenSqliteCatalogue(const std::filesystem::path& file, OpenMode mode) {
  if (mode != OpenMode::Existing) return OpenWritable(file, mode);
  CheckCatalogueFile(file);
  try {
    return OpenWritable(file, mode);
  } catch (const SqliteError& e) {
    if (!CannotWrite(e.code())) throw;
  }
  return OpenReadOnly(file);
}

}  // namespace vocari::sqlite
