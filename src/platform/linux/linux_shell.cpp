/*
 * Desktop-window, desktop-shell and num-lock requests only append an explanation to notes_ and
 * report a fixed result. Documents go to xdg-open unless the run is headless. The autostart
 * folder, the program's path and free space come from the environment, /proc and statvfs.
 * FlockInstanceLock keeps its locked descriptor open until destruction, so the lock lasts as long
 * as the object.
 */
#include "platform/linux/linux_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace vocari::linux_backend {

LinuxShell::LinuxShell(bool headless) : headless_(headless) {}

bool LinuxShell::ShowDesktopWindow(int show_command) {
  notes_.push_back(show_command ? "desktop window: none to show (the window manager keeps the desktop)"
                                : "desktop window: none to hide (the full-screen window covers the desktop)");
  // False: no window was shown or hidden.
  return false;
}

Shell::CloseResult LinuxShell::CloseDesktopShell() {
  notes_.push_back("desktop shell: not closed (a Linux session has no separate shell to stop)");
  return CloseResult::NotRunning;
}

void LinuxShell::StartDesktopShell() { notes_.push_back("desktop shell: nothing to restart"); }

bool LinuxShell::EnsureNumLock() {
  notes_.push_back("num lock: not changed (keypad keys are read by position)");
  // Reports success, since nothing has to change.
  return true;
}

bool LinuxShell::OpenDocument(const std::filesystem::path& file) {
  if (headless_) {
    notes_.push_back("open document (headless, not started): " + file.string());
    return true;
  }
  pid_t pid = 0;
  std::string path = file.string();
  char* argv[] = {const_cast<char*>("xdg-open"), path.data(), nullptr};
  const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  // rc only tells whether xdg-open was started, not whether the document opened.
  notes_.push_back((rc == 0 ? "open document: " : "open document failed (no xdg-open): ") + path);
  return rc == 0;
}

std::filesystem::path LinuxShell::StartupFolder() {
  // An empty variable counts as unset; with neither XDG_CONFIG_HOME nor HOME set, the result is an
  // empty path.
  if (const char* cfg = std::getenv("XDG_CONFIG_HOME"); cfg && *cfg) return std::filesystem::path(cfg) / "autostart";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".config" / "autostart";
  return {};
}

std::filesystem::path LinuxShell::ProgramFile() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

std::optional<std::uint64_t> LinuxShell::FreeDiskSpace(const std::filesystem::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  // Blocks free to unprivileged users, times the fragment size: 1000 blocks of 4096 bytes give
  // 4,096,000.
  return static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
}

FlockInstanceLock::FlockInstanceLock(std::filesystem::path file) : file_(std::move(file)) {}

FlockInstanceLock::~FlockInstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FlockInstanceLock::try_acquire() {
  // A lock already held reports true again without reopening the file.
  if (fd_ >= 0) return true;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock file possible: do not refuse to run because of it
  // The lock does not block: if another process holds it, the call fails at once and this instance
  // is refused.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace vocari::linux_backend
