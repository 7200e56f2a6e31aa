#pragma once
// Thin RAII layer over the SQLite C interface: one connection, cached prepared
// statements, bound parameters only. Errors throw CatalogueError with SQLite's message.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/catalogue_store.h"

namespace vocari::sqlite {

class Db;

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

  std::string Text(int column) const;
  long long Int(int column) const;

 private:
  Db* db_;
  sqlite3_stmt* stmt_;
};

class Db {
 public:
  // Opens (flags as for sqlite3_open_v2). Throws CatalogueError naming the file.
  Db(const std::filesystem::path& file, int flags);
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db();

  // Runs SQL text without parameters (schema, pragmas, transaction control).
  void Exec(const char* sql);
  // Borrows the cached statement for the SQL text; the text must be a program constant.
  Stmt Prepare(const std::string& sql);
  int Changes() const { return sqlite3_changes(db_); }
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
