/*
 * Wraps one SQLite connection: Db opens it, optionally as a "file:" URI, runs plain SQL, and hands
 * out Stmt borrows of statements it prepares once and keeps cached by their SQL text until it is
 * destroyed. Stmt binds, steps and reads columns, and on any code other than OK it calls its Db's
 * Fail, which throws a SqliteError carrying the file name, SQLite's message and the statement.
 * Result codes are masked to their low byte, so the extended codes the connection is opened for
 * still map to the primary kinds.
 */
#include "platform/sqlite/sqlite_db.h"

#include <fmt/format.h>

#include "util/text_encoding.h"

namespace vocari::sqlite {

namespace {

// The user-facing kind of an SQLite failure.
CatalogueProblem ProblemOf(int code) {
  // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT (517) masks to
  // SQLITE_BUSY (5) and so reads as Locked.
  switch (code & 0xff) {
    case SQLITE_NOTADB: return CatalogueProblem::NotADatabase;
    case SQLITE_CORRUPT: return CatalogueProblem::Damaged;
    case SQLITE_READONLY: return CatalogueProblem::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return CatalogueProblem::Locked;
    default: return CatalogueProblem::Other;
  }
}

// A file name as the path of a "file:" URI: the characters URIs give a meaning escaped.
std::string UriPath(const std::filesystem::path& file) {
  std::string out;
  for (const char c : file.string()) {
    // Only these three are escaped, each as two upper-case hex digits: "a?b.db" becomes
    // "a%3Fb.db", so the '?' is not read as the start of the query.
    if (c == '%' || c == '?' || c == '#') {
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      out += c;
    }
  }
  return out;
}

// A short wait for another program's lock: long enough to ride over a single write of the
// command-line tool, short enough that a held lock does not freeze the screen.
constexpr int kBusyTimeoutMs = 250;

}  // namespace

SqliteError::SqliteError(const std::string& message, int code)
    : CatalogueError(message, ProblemOf(code)), code_(code & 0xff) {}

bool CannotWrite(int code) {
  switch (code & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

Stmt::~Stmt() {
  // Resetting and clearing the bindings lets the next Prepare of the same SQL text start from a
  // fresh state; the statement itself stays in the cache.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Stmt& Stmt::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text may end as soon as Bind
  // returns.
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_->Fail(rc, "bind");
  return *this;
}

Stmt& Stmt::Bind(int index, long long value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_->Fail(rc, "bind");
  return *this;
}

bool Stmt::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_->Fail(rc, sqlite3_sql(stmt_));
}

void Stmt::Run() {
  while (Step()) {
  }
}

std::string Stmt::Text(int column) const { return text::to_valid_utf8(RawText(column), text::Encoding::Big5); }

std::string_view Stmt::RawText(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  // A NULL column reads as an empty view; the bytes belong to SQLite and last only until the next
  // Step or the end of the borrow.
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

long long Stmt::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

Db::Db(const std::filesystem::path& file, int flags, std::string_view uri_query) : file_(file) {
  const std::string name = uri_query.empty() ? file.string() : fmt::format("file:{}?{}", UriPath(file), uri_query);
  if (!uri_query.empty()) flags |= SQLITE_OPEN_URI;
  const int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle, whose message is more specific than the code's
    // generic text; the handle is closed either way.
    std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(fmt::format("{}: cannot open ({})", file.string(), reason), rc);
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

Db::~Db() {
  // Every cached statement is finalized first, because SQLite will not close a connection that
  // still has live statements.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Db::Exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message is copied into the string before sqlite3_free releases it.
    std::string reason = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(fmt::format("{}: {}", file_.string(), reason), rc);
  }
}

Stmt Db::Prepare(const std::string& sql) {
  auto found = cache_.find(sql);
  if (found == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    // Fail throws, so a statement that did not prepare is never cached.
    if (rc != SQLITE_OK) Fail(rc, sql);
    found = cache_.emplace(sql, stmt).first;
  }
  return Stmt(*this, found->second);
}

void Db::Fail(int rc, std::string_view what) const {
  const char* reason = sqlite3_errmsg(db_);
  if (reason == nullptr || *reason == '\0') reason = sqlite3_errstr(rc);
  throw SqliteError(fmt::format("{}: {} (while running: {})", file_.string(), reason, what), rc);
}

}  // namespace vocari::sqlite
