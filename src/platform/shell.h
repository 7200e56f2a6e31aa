#pragma once
// The desktop session around the jukebox: the desktop window, the desktop shell, Num Lock,
// opening documents. Linux sessions have no "Progman" window or
// Explorer shell; the backend does what is sensible and records what it did or could not do.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vocari {

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows (1) or hides (0) the desktop window. False when there is none to act on.
  virtual bool ShowDesktopWindow(int show_command) = 0;

  enum class CloseResult { NotRunning, Closed, PostFailed };
  // Closes the desktop shell and waits (bounded) until it is gone.
  virtual CloseResult CloseDesktopShell() = 0;
  // Starts the desktop shell again.
  virtual void StartDesktopShell() = 0;

  // Keypad keys must send digits. Returns true when Num Lock is on afterwards (or
  // irrelevant because keypad keys are read by position).
  virtual bool EnsureNumLock() = 0;

  // Opens a document with the desktop's default program ("open" verb). Non-blocking.
  virtual bool OpenDocument(const std::filesystem::path& file) = 0;

  // The user's autostart folder, empty when it cannot be resolved.
  virtual std::filesystem::path StartupFolder() = 0;

  // The running program's executable file (what an autostart entry starts); empty when unknown.
  virtual std::filesystem::path ProgramFile() { return {}; }

  // Bytes an unprivileged user may still write on the disk that holds `folder`; empty when
  // it cannot be told. User-interface thread.
  virtual std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path& folder) {
    (void)folder;
    return std::nullopt;
  }

  // What the backend did for each request, in order (shown by the state dump).
  virtual const std::vector<std::string>& notes() const = 0;
};

// Refuses a second copy of the program: held for the life of the process.
class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // True when this process now holds the lock; false when another copy holds it.
  virtual bool try_acquire() = 0;
};

}  // namespace vocari
