#include "platform/sqlite/sqlite_catalogue_store.h"

#include <fmt/format.h>

#include <set>
#include <string>

#include "platform/sqlite/sqlite_db.h"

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

std::vector<std::string> ReadFirstColumn(Stmt& stmt) {
  std::vector<std::string> values;
  while (stmt.Step()) values.push_back(stmt.Text(0));
  return values;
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
    auto stmt = db_->Prepare(kSelect + "WHERE KtvCode = ?1");
    stmt.Bind(1, code);
    if (!stmt.Step()) return std::nullopt;
    return ReadRow(stmt);
  }

  std::vector<SongRecord> FindByLanguageAndCount(std::string_view lang, long long count) override {
    auto stmt = db_->Prepare(kSelect + "WHERE Lang = ?1 AND CAST(Num AS INTEGER) = ?2 ORDER BY rowid");
    stmt.Bind(1, lang).Bind(2, count);
    return ReadAll(stmt);
  }

  std::vector<SongRecord> FindByLanguageLongTitles(std::string_view lang, std::string_view count_text) override {
    // Two index ranges instead of one OR, which would read every row of the language. A
    // Num equal to the text has the text's leading number, so the second range is exact.
    auto stmt = db_->Prepare("SELECT * FROM (" + kSelectColumns + ", rowid AS r FROM KTV " +
                             "WHERE Lang = ?1 AND CAST(Num AS INTEGER) > 9 "
                             "UNION ALL " + kSelectColumns + ", rowid AS r FROM KTV " +
                             "WHERE Lang = ?1 AND CAST(Num AS INTEGER) = CAST(TRIM(?2) AS INTEGER) "
                             "AND NOT (CAST(Num AS INTEGER) > 9) AND TRIM(Num) = TRIM(?2)) ORDER BY r");
    stmt.Bind(1, lang).Bind(2, count_text);
    return ReadAll(stmt);
  }

  std::vector<SongRecord> FindBySinger(std::string_view group, std::string_view name, SingerMatch match) override {
    const std::string singer =
        match == SingerMatch::Whole ? "TRIM(Singer) = ?2 " : "TRIM(SUBSTR(Singer, 1, 6)) = ?2 ";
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

  std::vector<std::string> ListSurnames(std::string_view group) override {
    auto stmt = db_->Prepare("SELECT DISTINCT TRIM(SUBSTR(Singer, 1, 1)) FROM KTV WHERE " + kGroup);
    stmt.Bind(1, group);
    return ReadFirstColumn(stmt);
  }

  std::vector<std::string> ListSingers(std::string_view group, std::string_view surname) override {
    auto stmt = db_->Prepare("SELECT DISTINCT Singer FROM KTV WHERE " + kGroup +
                             "AND TRIM(SUBSTR(Singer, 1, 1)) = ?2 AND TRIM(Singer) <> ''");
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

}  // namespace

const char* CatalogueSchemaSql() { return kSchemaSql.c_str(); }

std::unique_ptr<CatalogueStore> OpenSqliteCatalogue(const std::filesystem::path& file, OpenMode mode) {
  std::error_code ec;
  if (mode == OpenMode::Existing && !std::filesystem::is_regular_file(file, ec)) {
    throw CatalogueError(fmt::format("{}: no such catalogue file", file.string()));
  }
  const int create = mode == OpenMode::Existing ? 0 : SQLITE_OPEN_CREATE;
  std::unique_ptr<Db> db;
  try {
    db = std::make_unique<Db>(file, SQLITE_OPEN_READWRITE | create | SQLITE_OPEN_NOMUTEX);
  } catch (const CatalogueError&) {
    if (mode != OpenMode::Existing) throw;
    db = std::make_unique<Db>(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  }

  std::string problem;
  try {
    problem = SchemaProblem(*db);
  } catch (const CatalogueError&) {
    // Typically "file is not a database".
    throw CatalogueError(fmt::format("{}: not a catalogue database ({})", file.string(),
                                     sqlite3_errmsg(db->handle())));
  }
  if (problem == "no table KTV" && mode != OpenMode::Existing && !db->ReadOnly()) {
    db->Exec(kTableSql);
    problem.clear();
  }
  if (!problem.empty()) throw CatalogueError(fmt::format("{}: {}", file.string(), problem));

  // Keep the hot part of a large catalogue in memory: searches touch rows all over the file.
  db->Exec("PRAGMA cache_size = -32768");
  db->Exec("PRAGMA mmap_size = 268435456");
  const bool building = mode == OpenMode::Build;
  if (building) {
    db->Exec("PRAGMA journal_mode = MEMORY");
    db->Exec("PRAGMA synchronous = OFF");
    db->Exec(kCodeIndexSql);
  } else if (!db->ReadOnly()) {
    // WAL: readers never block the one writer, and an interrupted write leaves the last
    // committed state. FULL makes every committed edit survive a power cut.
    db->Exec("PRAGMA journal_mode = WAL");
    db->Exec("PRAGMA synchronous = FULL");
    db->Exec(kCodeIndexSql);
    db->Exec("DROP INDEX IF EXISTS ktv_lang_num");  // superseded by ktv_lang_num2
    db->Exec(kSearchIndexSql);
  }
  auto store = std::make_unique<SqliteCatalogueStore>(std::move(db));
  store->building_ = building;
  return store;
}

}  // namespace vocari::sqlite
