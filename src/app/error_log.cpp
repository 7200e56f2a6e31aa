/*
 * ErrorLog holds one pending error set by raise. LogError appends it to the log file as a
 * CRLF-terminated entry under the given procedure name, then clears it; while the pending number
 * is 0 it does nothing. The timestamp comes from the function given to the constructor, or from
 * the local time when none is given.
 */
#include "app/error_log.h"

#include <fmt/format.h>

#include <cstdio>
#include <ctime>

namespace vocari {
namespace {

std::string local_time_text() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Year and month are shifted from their tm bases; month and day are not padded, while the time
  // fields are padded to two digits.
  return fmt::format("{}/{}/{} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                     tm.tm_sec);
}

}  // namespace

ErrorLog::ErrorLog(std::filesystem::path file, std::function<std::string()> timestamp)
    : file_(std::move(file)), timestamp_(timestamp ? std::move(timestamp) : local_time_text) {}

void ErrorLog::raise(int number, std::string description, int line) {
  Err.number = number;
  Err.description = std::move(description);
  Err.line = line;
}

void ErrorLog::LogError(std::string_view procedure) {
  if (Err.number == 0) return;
  const std::string entry =
      fmt::format("發生時間 - {}\r\n錯誤代碼 - {}\r\n程序名稱 - {}\r\n程序行號 - {}\r\n錯誤描述 - {}\r\n{}\r\n",
                  timestamp_(), Err.number, procedure, Err.line, Err.description, std::string(57, '-'));
  // The pending error is cleared before writing, so even a failed write does not log it a second
  // time.
  Err = PendingError{};
  std::FILE* f = std::fopen(file_.c_str(), "ab");
  bool ok = f != nullptr;
  if (f) {
    ok = std::fwrite(entry.data(), 1, entry.size(), f) == entry.size();
    // Each step runs even after an earlier one fails, so the file is closed in every case.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
  }
  if (!ok) {
    // The callers expect LogError to return normally; the entry goes to stderr instead.
    std::fprintf(stderr, "vocari: cannot write the error log %s; entry was:\n%s", file_.c_str(), entry.c_str());
  }
}

void ErrorLog::remove_file() {
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

}  // namespace vocari
