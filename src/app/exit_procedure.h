#pragma once
// Leaving the jukebox: the exit dialog's choices, starting with the session, and switching the
// machine off. bye itself is Form1's; this class holds the steps it shares with the shutdown
// and the record of the steps taken. User-interface thread only.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vocari {

class Form1;

class ExitProcedure {
 public:
  explicit ExitProcedure(Form1& form) : f_(form) {}
  // Wires the exit dialog's operation (the exit key, 退出操作).
  void attach();

  // Start with the session: the autostart entry is written when AutoStartOff is 0 and
  // removed otherwise.
  void StartWithSession();
  // The entry start-up closed the shell for: removed (the shell comes back).
  void RemoveAutostart();
  // 關機: start with the session as on exit, then ask the system to power off with force and
  // leave (bye). A refusal leaves the player running and is logged under "Shutdown".
  void Shutdown();

  std::filesystem::path autostart_file() const;
  // The steps bye and the shutdown took, in order.
  void record(std::string step) { steps_.push_back(std::move(step)); }
  const std::vector<std::string>& steps() const { return steps_; }
  // The last power-off refusal ("" when none).
  const std::string& refusal() const { return refusal_; }

 private:
  Form1& f_;
  std::vector<std::string> steps_;
  std::string refusal_;
};

// The dump's "exit_dialog" and "autostart".
void dump_exit(Form1& f, nlohmann::json& j);

}  // namespace vocari
