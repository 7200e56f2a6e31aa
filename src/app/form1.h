#pragma once
// The main window: home of the shared state, the caption controls and the timers, and the
// owner of one object per subsystem. It composes; the subsystems hold their own state and
// operations. Construction order is dependency order; destruction is the reverse.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/error_log.h"
#include "app/exit_procedure.h"
#include "app/message_box.h"
#include "app/shared_state.h"
#include "catalogue/catalogue.h"
#include "display/brightness.h"
#include "display/display_mode.h"
#include "display/screen_ratio.h"
#include "display/window_mode.h"
#include "effects/effects.h"
#include "input/input_layer.h"
#include "menu/menus.h"
#include "osd/controls.h"
#include "osd/status_line.h"
#include "platform/platform.h"
#include "playback/idle_media.h"
#include "playback/media_player.h"
#include "playback/song_loader.h"
#include "playback/song_picture.h"
#include "queue/random_play.h"
#include "queue/reservation_queue.h"
#include "queue/sequencer.h"
#include "recording/microphone.h"
#include "recording/practice_loop.h"
#include "recording/recorder.h"
#include "runtime/event_loop.h"
#include "runtime/timer.h"
#include "settings/definition_file.h"
#include "settings/settings.h"
#include "util/unwired_calls.h"

namespace vocari {

namespace remote {
class Remote;
}

struct StartOptions {
  // Install folder from the command line; empty: $VOCARI_HOME, else /opt/vocari.
  std::filesystem::path install_folder;
  // Environment lookup (tests pass their own).
  std::function<const char*(const char*)> getenv;
};

class Form1 : public SharedState, public osd::FormControls {
 public:
  Form1(Platform& platform, EventLoop& loop, StartOptions options);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  Platform& platform;
  EventLoop& loop;

  // Folders.
  std::filesystem::path InstallFolder;
  std::filesystem::path TempFolder;
  std::filesystem::path StartupFolder;

  // Timers (intervals in milliseconds).
  Timer Timer1keycode{loop, "Timer1keycode", 100, false};
  Timer Timer1{loop, "Timer1", 100, false};
  Timer TmrTitle{loop, "TmrTitle", 1000, false};
  Timer Timer2keycode{loop, "Timer2keycode", 2000, true};
  Timer TmrLabelSong{loop, "TmrLabelSong", 100, false};
  Timer TmrFlashWord{loop, "TmrFlashWord", 100, false};
  Timer Timer3{loop, "Timer3", 7000, false};
  Timer Timer2{loop, "Timer2", 1000, false};
  Timer TmrMic{loop, "TmrMic", 1, false};
  // The window timer 20480 that answers a warning box titled kWarningTitle.
  Timer AutoCloseTimer{loop, "20480", 8000, false};

  static constexpr const char* kWarningTitle = "注意!!缺少驅動或檔案";

  // Subsystems.
  ErrorLog errors;
  MessageBoxHost boxes;
  settings::Settings settings;
  settings::DefinitionFile deffile;
  display::DisplayModes display_modes;
  osd::StatusLine status;
  // Calls that reached features not built yet, and those features' stand-ins.
  UnwiredCalls unwired;
  recording::Recorder recorder{*this, platform.takes};
  recording::Microphone mic{*this, platform.wave_in};
  recording::PracticeLoop practice{*this, platform.media};
  display::WindowMode window_mode{platform.screen};
  display::Brightness brightness{platform.screen, SliderGamma};
  catalogue::Catalogue catalogue{*this};
  queue::ReservationQueue queue{*this};
  input::InputLayer input{*this, unwired};
  effects::Effects effects{*this};
  display::ScreenRatio ratio{*this};
  playback::IdleMedia idle{*this};
  playback::MediaPlayer player{*this};
  playback::SongLoader loader{*this};
  queue::Sequencer sequencer{*this};
  queue::RandomPlay random{*this};
  menu::Menus menus{*this};
  playback::SongPicture song_picture{*this};
  ExitProcedure exit_procedure{*this};

  // The phone remote, when the program runs one (the composition root sets it); it draws its
  // QR code into the frame and has its part of the dump.
  remote::Remote* remote = nullptr;

  // Picture1: the video area, logical pixels.
  Rect Picture1;

  // Start-up (the window's load handler).
  void Form_Load();
  // The exit procedure: undoes what start-up did to the desktop, then ends the event loop, so
  // main returns and every owner closes what it opened, in reverse order of construction.
  // Later calls (a signal during the exit pause) only end the loop.
  void bye();
  // bye has run, or start-up found another copy: the loop is ending.
  bool exiting() const { return exiting_; }

  // Shared helpers.
  void WaitSeconds(double seconds) { loop.WaitSeconds(seconds); }
  void DoEvents() { loop.DoEvents(); }
  void ShowMessage(const std::string& text) { status.ShowMessage(text); }
  void LogError(std::string_view procedure) { errors.LogError(procedure); }
  // Arms the warning-box auto-close timer 20480.
  void ArmAutoClose(int ms);
  void AutoCloseWarningBox();
  bool ShowDesktopWindow(int show_command) { return platform.shell.ShowDesktopWindow(show_command); }

  // Input from the window or a script. Keys go to an open box, else to the hotkey layer.
  void on_input(const InputEvent& event);
  // A key as a global hotkey: dropped while KeyReady is off.
  void HotKeyEvent(int vk, int modifiers);
  // Set by the input layer: maps a hotkey to its action. Keys with no layer are dropped.
  std::function<void(int vk, int modifiers)> hotkey_handler;
  int dropped_keys = 0;

  // The frame as the user sees it now.
  DrawList compose_frame();

  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
  bool exiting_ = false;
  bool settings_read_ = false;  // the definition file was read: its start-with-session choice holds
};

}  // namespace vocari
