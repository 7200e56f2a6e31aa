#pragma once
// Every operation a key, the on-screen keypad, the popup menu or a key-code file can reach,
// as one enumeration with one table of names (the names of the dump and of KeyCode.csv).
// Names are resolved once (a key-code file when it is loaded); inside the program operations
// are called by their enumerator. The subsystem that implements an operation wires it once;
// operations of features not built yet are in the pending list and leave a record when
// called, so a key is never lost silently. User-interface thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "util/unwired_calls.h"

namespace vocari::input {

enum class Op : std::uint8_t {
  // The key table's operations.
  SongMENU,
  ShowChangeSong,  // show the status line, then ChangeSong
  ChangeSong,
  RepeatSong,
  Slow,  // the practice loop (not the slow tempo, which is SlowSpeed)
  HIFI3DOn,
  KeyUp,
  KeyDown,
  KeyNormal,
  TrueBass,
  SlowSpeed,
  FastSpeed,
  NormalSpeed,
  PausePlay,
  ESCControl,
  VolumeUp,
  VolumeDown,
  VolumeMute,
  MenuUp,
  MenuDown,
  CursorRight,
  CursorLeft,
  RecordSound,
  ToggleVolume,
  ShowExitDialog,  // "frmExitMSG.Show"
  SoundKey,
  SkipSong,  // stop Timer1, set SongSkipped, then plsNext
  plsNext,
  KeyDelSong,
  InsertPick,  // set InsertFirst, then InsertSong
  InsertSong,
  DelBack,
  Song5File,
  ChangeF1,
  MICSong,
  PageUp,
  PageDown,
  MenuEnter,
  SoundOK,
  RndOnOff,
  RndSong,
  MyLove,
  TuneBoyGirl,
  ChangeEcho,
  Mp3Song,
  BoyKey,
  GirlKey,
  ChangeSongMDB,
  NextScreenRatio,  // add 1 to ScreenRatioStep, then ChangeWindowResize
  ChangeWindowResize,
  GammaAdd,
  GammaSub,
  Restore_Gamma,
  // The service codes of the number entry.
  ChangeSongSex,
  ChangeSongLang,
  ChangeRndSong,
  // The popup menu's own items.
  mnuVocari_Click,
  mnuREADME_Click,
  mnuUpdate_Click,
  mnuExit_Click,
};

inline constexpr std::size_t kOpCount = static_cast<std::size_t>(Op::mnuExit_Click) + 1;

// The operation's name; the table has one distinct name per operation.
std::string_view name_of(Op op);
// The operation of a name (exact, case-sensitive); nullopt for a name not in the table.
std::optional<Op> op_named(std::string_view name);
// Operations whose features are not built yet: nothing wires them.
std::span<const Op> pending_operations();
bool is_pending(Op op);

class Operations {
 public:
  using Handler = std::function<void()>;

  explicit Operations(UnwiredCalls& unwired) : unwired_(unwired) {}

  // Wires (or re-wires) an operation. An empty handler un-wires it.
  void wire(Op op, Handler handler) { handlers_[index(op)] = std::move(handler); }
  bool wired(Op op) const { return static_cast<bool>(handlers_[index(op)]); }
  // Runs the operation; exceptions pass to the caller's error trap. An operation nobody
  // wired does nothing but leave its name in the unwired-call record.
  void call(Op op);

 private:
  static std::size_t index(Op op) { return static_cast<std::size_t>(op); }
  UnwiredCalls& unwired_;
  std::array<Handler, kOpCount> handlers_;
};

}  // namespace vocari::input
