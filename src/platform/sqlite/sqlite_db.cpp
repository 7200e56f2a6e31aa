#include "platform/sqlite/sqlite_db.h"

#include <fmt/format.h>

namespace vocari::sqlite {

Stmt::~Stmt() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Stmt& Stmt::Bind(int index, std::string_view text) {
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

std::string Stmt::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

long long Stmt::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

Db::Db(const std::filesystem::path& file, int flags) : file_(file) {
  const int rc = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw CatalogueError(fmt::format("{}: cannot open ({})", file.string(), reason));
  }
  sqlite3_busy_timeout(db_, 3000);
}

Db::~Db() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void Db::Exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string reason = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw CatalogueError(fmt::format("{}: {}", file_.string(), reason));
  }
}

Stmt Db::Prepare(const std::string& sql) {
  auto found = cache_.find(sql);
  if (found == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    if (rc != SQLITE_OK) Fail(rc, sql);
    found = cache_.emplace(sql, stmt).first;
  }
  return Stmt(*this, found->second);
}

void Db::Fail(int rc, std::string_view what) const {
  const char* reason = sqlite3_errmsg(db_);
  if (reason == nullptr || *reason == '\0') reason = sqlite3_errstr(rc);
  throw CatalogueError(fmt::format("{}: {} (while running: {})", file_.string(), reason, what));
}

}  // namespace vocari::sqlite
