// Start-up and exit of the main window.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/folders.h"
#include "app/form1.h"
#include "osd/layout.h"

namespace vocari {
namespace {

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Deletes the unpacked song containers an earlier run left behind; nothing else.
void remove_leftover_containers(const std::filesystem::path& temp) {
  std::error_code ec;
  std::vector<std::filesystem::path> doomed;
  for (std::filesystem::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = upper(it->path().filename().string());
    if (name.size() > 5 && name.ends_with(".RMVB") && it->is_regular_file(ec)) doomed.push_back(it->path());
  }
  for (const auto& p : doomed) std::filesystem::remove(p, ec);
}

}  // namespace

void Form1::Form_Load() {
  // 1. A second copy ends at once, without a word.
  if (!platform.instance_lock.try_acquire()) {
    exiting_ = true;
    loop.request_stop();
    return;
  }

  // 2.
  KeyReady = false;

  // 3. Keypad keys must send digits.
  platform.shell.EnsureNumLock();

  // 4. Folders (resolved when the window was built).
  ensure_private_folder(TempFolder);

  // 5.
  ShowDesktopWindow(0);

  // 6.
  display_modes.SaveDisplayMode();

  // 7.
  remove_leftover_containers(TempFolder);

  // 8. No usable catalogue: say so, show the readme and leave. Binding opens KTV.db, or first
  // imports an Access KTV.MDB into it once (the reason of a failure goes to the error log).
  // A catalogue that is there but damaged gets its own box naming the file and the problem.
  if (!catalogue.BindCatalogue()) {
    ArmAutoClose(8000);
    const std::string& unusable = catalogue.unusable_message();
    boxes.MsgBox(unusable.empty() ? "無歌庫 KTV.MDB 檔 - 請先行建立." : unusable, BoxIcon::Error, kWarningTitle);
    platform.shell.OpenDocument(InstallFolder / "readme.htm");
    ShowDesktopWindow(1);
    bye();
    return;
  }

  // 9. The brightness starts at the file's level.
  deffile.LoadSettings(settings);
  settings_read_ = true;
  brightness.Initialize(settings.BrightnessSetting);

  // 10. Close the desktop shell when asked to; a failed request ends loading here.
  if (settings.CloseShell) {
    if (platform.shell.CloseDesktopShell() == Shell::CloseResult::PostFailed) return;
  }

  // 11.
  StartupFolder = platform.shell.StartupFolder();

  // 12, 13. The keys: from the key-code file when there is one, else the built-in table.
  input.RegisterHotKeys();

  // 14.
  input.KeypadToggle = true;

  // 16. Starting values.
  InsertFirst = false;
  QueueShown = false;
  PlayToggle = true;
  IsLyricSong = false;
  SongNotFound = false;

  // 17. The configured mode, limited to the monitor's.
  const display::Mode m =
      display_modes.limit_to_found({settings.sWidth, settings.sHigh, settings.sColor, settings.sFreq});
  settings.sWidth = m.width;
  settings.sHigh = m.height;
  settings.sFreq = m.frequency;
  display_modes.ChangeRes(settings.sWidth, settings.sHigh, settings.sColor, settings.sFreq);
  display_modes.set_logical_screen(settings.sWidth, settings.sHigh);

  // 18.
  WaitSeconds(1);
  Picture1 = {0, 0, settings.sWidth, settings.sHigh};
  WaitSeconds(0.5);

  // 19. A warning box still open is answered at once.
  ArmAutoClose(1);

  // 20.
  display_modes.ChangeRes(settings.sWidth, settings.sHigh, settings.sColor, settings.sFreq);

  // 21.
  idle.ShowStartupLogo();

  // 22. The captions' places and fonts for the screen width.
  osd::TitleWordPostion(*this, settings, settings.sWidth, TmrLabelSong.running());
  LblTitle2.set_Caption("");

  // 23. The menus start closed and reset. The reset clears the status line; a message
  // start-up has put there (the catalogue import's) stays.
  const std::string startup_message = LblTitle.text();
  menus.SelectedFunction = "立體";
  menus.LoveListCategory = settings.LoveListCategory;
  TopMenuOpen = true;
  menus.SongMENU();
  LblTitle.set_Caption(startup_message);

  // 24. Keys are accepted from now on.
  KeyReady = true;

  // 25. The log holds only this run's errors.
  errors.remove_file();
  loaded_ = true;
}

void Form1::bye() {
  // Closing the window while leaving (a nested call) goes straight to the end.
  if (!exiting_) {
    exiting_ = true;
    ExitProcedure& out = exit_procedure;
    // 1. Media stopped.
    player.CloseFile();
    out.record("media stopped");
    // 2. The pointer: released and shown.
    platform.screen.clip_cursor(nullptr);
    platform.screen.show_cursor(true);
    out.record("cursor released");
    // 3. The shell start-up closed comes back, without the entry that would start us again.
    if (settings.CloseShell) {
      out.RemoveAutostart();
      platform.shell.StartDesktopShell();
      out.record("desktop shell started");
    }
    // 4. The windows close: the popup, the About box, the exit dialog; the brightness of the
    // start comes back.
    input.popup.Hide();
    input.about.Hide();
    if (menus.frmExitMSG.Visible()) menus.frmExitMSG.Hide();
    brightness.RestoreGamma();
    out.record("windows unloaded");
    // 5.
    display_modes.RestoreDisplayMode();
    out.record("display restored");
    // 6.
    WaitSeconds(2);
    out.record("paused");
    // 7. Start with the session, as the settings say (not decided when they were never read).
    if (settings_read_) out.StartWithSession();
    // 8.
    ShowDesktopWindow(1);
    out.record("desktop shown");
    loader.RemoveAllContainers();  // no destructor removes them
  }
  // 9. The loop ends; main returns with status 0 and the owners close the rest (music,
  // catalogue, capture file, lock) as they are destroyed.
  loop.request_stop();
}

}  // namespace vocari
