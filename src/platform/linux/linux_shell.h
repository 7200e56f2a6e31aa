#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace vocari::linux_backend {

// A Linux desktop session has no "Progman" window and no Explorer shell to close: those
// requests are recorded, not pretended. Documents open with xdg-open (only recorded when
// headless, so tests never start a browser).
class LinuxShell : public Shell {
 public:
  explicit LinuxShell(bool headless);
  bool ShowDesktopWindow(int show_command) override;
  CloseResult CloseDesktopShell() override;
  void StartDesktopShell() override;
  bool EnsureNumLock() override;
  bool OpenDocument(const std::filesystem::path& file) override;
  std::filesystem::path StartupFolder() override;
  std::filesystem::path ProgramFile() override;
  std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path& folder) override;
  const std::vector<std::string>& notes() const override { return notes_; }

 private:
  bool headless_;
  std::vector<std::string> notes_;
};

// flock(2) on a lock file, held open for the life of the process.
class FlockInstanceLock : public InstanceLock {
 public:
  explicit FlockInstanceLock(std::filesystem::path file);
  ~FlockInstanceLock() override;
  bool try_acquire() override;

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

}  // namespace vocari::linux_backend
