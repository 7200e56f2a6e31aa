/*
 * Stands in for the desktop shell and the single-instance lock. Each shell request appends a
 * readable string to calls, and notes() exposes that list in order. Answers come from fields a
 * test sets: has_desktop, close_result and free_space. Setting held_elsewhere makes the lock
 * refuse.
 */
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes/temp_folder.h"
#include "platform/shell.h"

namespace vocari::fakes {

class FakeShell final : public Shell {
 public:
  bool ShowDesktopWindow(int cmd) override {
    calls.push_back("ShowDesktopWindow(" + std::to_string(cmd) + ")");
    return has_desktop;
  }
  CloseResult CloseDesktopShell() override {
    calls.push_back("CloseDesktopShell");
    return close_result;
  }
  void StartDesktopShell() override { calls.push_back("StartDesktopShell"); }
  bool EnsureNumLock() override {
    calls.push_back("EnsureNumLock");
    numlock = true;
    return true;
  }
  bool OpenDocument(const std::filesystem::path& file) override {
    // Only the file name is logged, so expectations do not depend on the scratch folder's random
    // path.
    calls.push_back("OpenDocument(" + file.filename().string() + ")");
    return true;
  }
  std::filesystem::path StartupFolder() override { return startup_folder; }
  std::filesystem::path ProgramFile() override { return "/opt/vocari/bin/vocari"; }
  std::optional<std::uint64_t> FreeDiskSpace(const std::filesystem::path&) override { return free_space; }
  const std::vector<std::string>& notes() const override { return calls; }

  bool has_desktop = true;
  bool numlock = false;
  CloseResult close_result = CloseResult::NotRunning;
  // A scratch autostart folder: the exit procedure writes its entry there, never in the real one.
  TempFolder config_home;
  // config_home is declared just above, so it is built first and the autostart path is formed from
  // a folder that already exists.
  std::filesystem::path startup_folder = config_home / "autostart";
  std::optional<std::uint64_t> free_space;  // unknown unless a test sets it
  std::vector<std::string> calls;
};

class FakeInstanceLock final : public InstanceLock {
 public:
  bool try_acquire() override { return !held_elsewhere; }
  bool held_elsewhere = false;
};

}  // namespace vocari::fakes
