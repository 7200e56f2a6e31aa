#pragma once
// Thin RAII layer over the SQLite C interface: one connection, cached prepared
// statements, bound parameters only. Errors throw SqliteError with SQLite's message.
// Text read from the database is always valid UTF-8 (see Stmt::Text).
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/catalogue_store.h"

namespace vocari::sqlite {

class Db;

// A CatalogueError that keeps SQLite's primary result code, for callers that react to it.
class SqliteError : public CatalogueError {
 public:
  SqliteError(const std::string& message, int code);
  int code() const { return code_; }

 private:
  int code_;
};

// Opening a file for writing failed for a reason that opening it read-only may avoid
// (read-only file or folder, full disk, a -shm file that cannot be made).
bool CannotWrite(int code);

// A prepared statement borrowed from the connection's cache; reset and unbound when
// the borrow ends. Parameters are numbered from 1.
class Stmt {
 public:
  Stmt(Db& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  Stmt& Bind(int index, std::string_view text);
  Stmt& Bind(int index, long long value);
  // Steps once: true while a row is available, false when done.
  bool Step();
  // Runs to completion, ignoring rows.
  void Run();

  // Text that is not valid UTF-8 (an old Big5 catalogue copied in raw) comes out as UTF-8:
  // decoded as Big5 when it is valid Big5, else with U+FFFD for the bytes that are not text.
  std::string Text(int column) const;
  // The stored bytes as they are (repairs only).
  std::string_view RawText(int column) const;
  long long Int(int column) const;

 private:
  Db* db_;
  sqlite3_stmt* stmt_;
};

class Db {
 public:
  // Opens (flags as for sqlite3_open_v2). Throws SqliteError naming the file. uri_query,
  // when given, opens the file as a URI with that query ("mode=ro", "immutable=1").
  Db(const std::filesystem::path& file, int flags, std::string_view uri_query = {});
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Runs SQL text without parameters (schema, pragmas, transaction control).
  void Exec(const char* sql);
  // Borrows the cached statement for the SQL text; the text must be a program constant.
  Stmt Prepare(const std::string& sql);
  int Changes() const { return sqlite3_changes(db_); }
  // How long a statement waits for another program's lock before it fails (Locked).
  void SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }
  bool ReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
  [[noreturn]] void Fail(int rc, std::string_view what) const;
  sqlite3* handle() const { return db_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

}  // namespace vocari::sqlite
