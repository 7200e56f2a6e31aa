/*
 * Carries out the exit dialog's steps: resolving the autostart entry's path, writing or removing
 * that entry according to AutoStartOff, and powering the machine off. Each step appends a line to
 * the record that dump_exit reports along with the dialog's captions and whether the autostart
 * file exists. Shutdown runs StartWithSession first, so the entry matches the setting before
 * power-off is requested, then either hands over to bye or logs and shows the refusal.
 */
#include "app/exit_procedure.h"

#include <nlohmann/json.hpp>

#include "app/autostart.h"
#include "app/form1.h"

namespace vocari {
namespace {
// Error number the log shows for a refused power-off ("Permission denied").
constexpr int kPowerRefused = 70;
}  // namespace

void ExitProcedure::attach() {
  f_.input.operations.wire(input::Op::ShowExitDialog, [this] { f_.menus.ShowExitDialog(); });
}

// Form1's StartupFolder wins when set, else the shell is asked; when both are empty an empty path
// is returned rather than a bare file name, and callers test for that.
std::filesystem::path ExitProcedure::autostart_file() const {
  std::filesystem::path folder = f_.StartupFolder;
  if (folder.empty()) folder = f_.platform.shell.StartupFolder();
  return folder.empty() ? folder : folder / kAutostartFile;
}

void ExitProcedure::RemoveAutostart() {
  const std::filesystem::path file = autostart_file();
  // With no folder nothing is removed, yet the step is still recorded.
  if (!file.empty()) RemoveAutostartEntry(file.parent_path());
  record("autostart removed");
}

void ExitProcedure::StartWithSession() {
  const std::filesystem::path file = autostart_file();
  if (file.empty()) {
    record("start with the session: no autostart folder");
    return;
  }
  if (f_.settings.AutoStartOff == 0) {
    std::filesystem::path program = f_.platform.shell.ProgramFile();
    if (program.empty()) program = "vocari";
    const bool written = WriteAutostartEntry(file.parent_path(),
                                             AutostartEntryText(program, std::filesystem::absolute(f_.InstallFolder)));
    record(written ? "autostart written" : "autostart not written");
  } else {
    RemoveAutostartEntry(file.parent_path());
    record("autostart removed");
  }
}

void ExitProcedure::Shutdown() {
  StartWithSession();
  // The dialog's shutdown options: power off, with force and force-if-hung.
  const Power::Result r = f_.platform.power.PowerOff(true);
  if (r.requested) {
    // The session is ending: the program leaves as when its window is closed (the session's
    // SIGTERM would run bye too; a second call only ends the loop).
    record(r.note.empty() ? "power off requested" : "power off requested (" + r.note + ")");
    f_.bye();
    return;
  }
  // Kept for the dump's power_refusal; a later successful request does not clear it.
  refusal_ = r.error;
  record("power off refused");
  f_.errors.raise(kPowerRefused, r.error);
  f_.LogError("Shutdown");
  f_.ShowMessage("【無法關機】");
}

void dump_exit(Form1& f, nlohmann::json& j) {
  const menu::ExitDialog& d = f.menus.frmExitMSG;
  nlohmann::json captions = nlohmann::json::array();
  for (const osd::Caption& c : d.Caption1)
    captions.push_back({{"text", c.text()}, {"in_color", c.CaptionINColor()}, {"visible", c.Visible()}});
  j["exit_dialog"] = {{"visible", d.Visible()},
                      {"ExitChoice", f.ExitChoice},
                      {"captions", captions},
                      {"steps", f.exit_procedure.steps()},
                      {"power_refusal", f.exit_procedure.refusal()}};
  const std::filesystem::path file = f.exit_procedure.autostart_file();
  std::error_code ec;
  // The error-code overload makes an unreadable path count as absent instead of throwing.
  j["autostart"] = {{"path", file.string()}, {"exists", !file.empty() && std::filesystem::exists(file, ec)}};
}

}  // namespace vocari
