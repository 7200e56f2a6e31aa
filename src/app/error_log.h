#pragma once
// The error log: one six-line entry per failure of the current run, appended and closed
// per entry so the file is complete even after a power cut. Deleted at every start-up.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vocari {

// The pending error of the user-interface thread (number 0 = none).
struct PendingError {
  int number = 0;
  std::string description;
  int line = 0;
};

class ErrorLog {
 public:
  // `timestamp` gives the local date and time text of an entry; the default formats the
  // wall clock as "YYYY/M/D HH:MM:SS".
  explicit ErrorLog(std::filesystem::path file, std::function<std::string()> timestamp = {});

  const std::filesystem::path& path() const { return file_; }

  PendingError Err;
  // Sets the pending error, as a failing operation's trap does before calling LogError.
  void raise(int number, std::string description, int line = 0);

  // Appends the entry for the pending error under `procedure` and clears it; does nothing
  // when no error is pending. Never throws; an unwritable log is reported on stderr.
  void LogError(std::string_view procedure);

  // Deletes the log of an earlier run.
  void remove_file();

 private:
  std::filesystem::path file_;
  std::function<std::string()> timestamp_;
};

}  // namespace vocari
