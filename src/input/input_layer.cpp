/*
 * Turns keys and mouse events into action codes and operation calls. attach installs the main
 * window's key handler and wires the operations this layer implements; RegisterHotKeys then fixes
 * the bindings, taking them from a key-code file when one is found and readable. Each key reaches
 * DoFunctions through HotKeyWindowProc, where the code's row either calls an operation or passes a
 * digit to number entry. Mouse input and overlay keys go first to the About box and the popup
 * while they are open.
 */
#include "input/input_layer.h"

#include <exception>
#include <string>

#include "app/folders.h"
#include "app/form1.h"
#include "input/key_codes.h"

namespace vocari::input {

namespace {
// Error number the log shows for a failure inside an operation ("Invalid procedure call").
constexpr int kOperationFailed = 5;

// The readme of the program's own folder; the install folder's when the program's folder has
// none (an installed binary lives apart from its data).
std::filesystem::path readme_file(Form1& f) {
  const std::filesystem::path program = f.platform.shell.ProgramFile();
  std::error_code ec;
  if (!program.empty()) {
    const std::filesystem::path beside = find_nocase(program.parent_path(), "readme.htm");
    // The name is matched without case, and the copy beside the program is used only if it exists.
    if (!beside.empty() && std::filesystem::exists(beside, ec)) return beside;
  }
  const std::filesystem::path installed = find_nocase(f.InstallFolder, "readme.htm");
  // The install folder's copy is not checked for existence; with no match, the literal name in
  // that folder is opened.
  return installed.empty() ? f.InstallFolder / "readme.htm" : installed;
}

bool inside(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }
}  // namespace

InputLayer::InputLayer(Form1& form, UnwiredCalls& unwired) : form_(form), operations(unwired) {}

void InputLayer::attach() {
  form_.hotkey_handler = [this](int vk, int modifiers) { HotKeyWindowProc(vk, modifiers); };
  keypad.popup_shown = [this] { return popup.Visible(); };
  wire_own_operations();
}

void InputLayer::wire_own_operations() {
  Form1& f = form_;
  Operations& ops = operations;
  ops.wire(Op::SoundKey, [this] { SoundKey(); });
  ops.wire(Op::InsertSong, [&f] { f.queue.InsertSong(); });
  ops.wire(Op::DelBack, [&f] { f.queue.DelBack(); });
  ops.wire(Op::Song5File, [&f] { f.queue.Song5File(); });
  ops.wire(Op::ChangeSongMDB, [&f] { f.catalogue.ChangeSongMDB(); });
  ops.wire(Op::ChangeSongSex, [&f] { f.catalogue.ChangeSongSex(); });
  ops.wire(Op::ChangeSongLang, [&f] { f.catalogue.ChangeSongLang(); });
  ops.wire(Op::ChangeRndSong, [&f] { f.catalogue.ChangeRndSong(); });

  // The actions that set a flag or show the status line before their operation; the keys
  // and the keypad share them.
  ops.wire(Op::ShowChangeSong, [&f, &ops] {
    f.LblTitle.set_Visible(true);
    ops.call(Op::ChangeSong);
  });
  ops.wire(Op::SkipSong, [&f, &ops] {
    // Timer1 stops and SongSkipped is set before plsNext runs. DoFunctions clears SongSkipped once
    // the operation returns, so the flag holds only during that call.
    f.Timer1.set_Enabled(false);
    f.SongSkipped = true;
    ops.call(Op::plsNext);
  });
  ops.wire(Op::InsertPick, [&f, &ops] {
    f.InsertFirst = true;
    ops.call(Op::InsertSong);
  });
  // The popup's own items.
  ops.wire(Op::mnuVocari_Click, [this] {
    // The cursor is shown first so the box's link can be clicked.
    form_.platform.screen.show_cursor(true);
    about.Show();
  });
  ops.wire(Op::mnuREADME_Click, [&f] { f.platform.shell.OpenDocument(readme_file(f)); });
  ops.wire(Op::mnuUpdate_Click, [&f] { f.platform.shell.OpenDocument(kProjectPage); });
  ops.wire(Op::NextScreenRatio, [&f, &ops] {
    ++f.settings.ScreenRatioStep;
    ops.call(Op::ChangeWindowResize);
  });
}

std::optional<CustomKeyTable> InputLayer::CustomKey(const KeyCodeFile& file) {
  try {
    const auto limit = static_cast<std::size_t>(kCustomKeyCount);
    std::vector<AccessRow> rows = file.kind == KeyCodeFile::Kind::Access
                                      ? form_.platform.access_tables.ReadRows(file.path, "KeyCode", limit)
                                      : read_key_code_csv(file.path, limit);
    if (file.kind == KeyCodeFile::Kind::Csv) {
      // Only CSV rows are checked for names. Each refused row is raised and logged on its own, and
      // the remaining rows still form the table.
      for (const std::string& refused : refuse_misnamed_rows(rows)) {
        form_.errors.raise(kOperationFailed, file.path.filename().string() + " " + refused);
        form_.LogError("CustomKey");
      }
    }
    return custom_key_table(rows);
  } catch (const std::exception& e) {
    // A key file that cannot be read at all would leave the jukebox without keys.
    form_.errors.raise(kOperationFailed, e.what());
    form_.LogError("CustomKey");
    return std::nullopt;
  }
}

void InputLayer::RegisterHotKeys() {
  // This is cleared first so a run without a usable file falls back to the built-in table; a
  // nullopt from CustomKey has the same effect.
  custom_.reset();
  if (const auto file = find_key_code_file(form_.InstallFolder)) custom_ = CustomKey(*file);
  bindings_ = custom_ ? KeyBindings::custom(*custom_) : KeyBindings::builtin();
}

void InputLayer::HotKeyWindowProc(int vk, int modifiers) {
  // Keys bound to no code are ignored. Codes run 0..66, so they fit the byte.
  if (const auto code = bindings_.code_for(vk, modifiers)) DoFunctions(static_cast<std::uint8_t>(*code));
}

void InputLayer::DoFunctions(std::uint8_t code) {
  Form1& f = form_;
  // Before the program is ready, a key only lets pending events run and is then dropped.
  if (!f.KeyReady) {
    f.DoEvents();
    return;
  }
  // The queue display (O) scrolls on; any other key ends the marquee first.
  if (f.TmrLabelSong.running() && code != 37) {
    f.LblTitle.set_Caption("");
    f.TmrLabelSong.set_Enabled(false);
  }
  f.DoEvents();
  if (f.CaptionGoodBye.Visible()) f.CaptionGoodBye.set_Visible(false);
  if (f.TmrFlashWord.running()) f.TmrFlashWord.set_Enabled(false);
  if (f.Timer3.running()) f.Timer3.set_Enabled(false);
  f.DoEvents();

  // This is counted even for a code that maps to nothing, such as one of 67 or above.
  ++actions_run;
  last_action = code;
  try {
    if (code < kActionCount) {
      // For example, code 25 has no operation, digit_of_code gives 2, and DigitKey(2) runs.
      if (const auto op = HotKeyTable[code].operation)
        operations.call(*op);
      else if (const auto digit = digit_of_code(code))
        DigitKey(*digit);
    }
  } catch (const std::exception& e) {
    f.errors.raise(kOperationFailed, e.what());
    f.LogError("DoFunctions");
    // A failing operation returns here, leaving SongSkipped and HideNameList as the operation left
    // them.
    return;
  }
  f.SongSkipped = false;
  f.HideNameList = false;
}

std::filesystem::path InputLayer::digit_sound(int digit) const {
  // Digit 3 looks for "3.WAV" in a SOUND folder, both matched without case, and falls back to the
  // literal names under the install folder.
  const std::string name = std::to_string(digit) + ".WAV";
  std::filesystem::path folder = find_nocase(form_.InstallFolder, "SOUND");
  if (folder.empty()) folder = form_.InstallFolder / "SOUND";
  std::filesystem::path file = find_nocase(folder, name);
  return file.empty() ? folder / name : file;
}

void InputLayer::DigitKey(int digit) {
  if (form_.settings.KeySoundOn) PlayWave(digit_sound(digit));
  form_.menus.CloseOtherMenu();
  form_.LblTitle.set_Caption(std::to_string(digit));
  entry.xKeycode();
}

void InputLayer::SoundKey() {
  form_.settings.KeySoundOn = !form_.settings.KeySoundOn;
  form_.LblTitle.set_Visible(true);
  form_.LblTitle.set_Caption(form_.settings.KeySoundOn ? "【有鍵聲】" : "【無鍵聲】");
}

void InputLayer::PlayWave(const std::filesystem::path& file) { form_.platform.sound.PlayWave(file); }

bool InputLayer::on_mouse(const InputEvent& e) {
  using T = InputEvent::Type;
  Form1& f = form_;
  if (about.Visible()) {
    // While the box is open, clicks go to it and every other event except a right click is
    // swallowed. A right click closes the box and carries on, so it can still open the popup.
    if (e.type == T::Click || e.type == T::DblClick) return about.on_click(e.x, e.y);
    if (e.type != T::RightClick) return true;
    about.Hide();
  }
  if (popup.on_mouse(e)) return true;
  if (form_.menus.on_mouse(e)) return true;
  switch (e.type) {
    case T::RightClick:
      if (inside(f.Picture1, e.x, e.y))
        popup.Picture1_MouseUp();
      else
        popup.Form_MouseUp(e.x, e.y);
      return true;
    case T::DblClick:
      if (keypad.click_at(e.x, e.y)) return true;
      keypad.Form_DblClick();
      return true;
    case T::Click: {
      // A click on an exit-dialog choice takes precedence over the keypad and is confirmed at once
      // through MenuEnter.
      if (const int choice = f.menus.frmExitMSG.choice_at(e.x, e.y); choice >= 0) {
        f.ExitChoice = static_cast<std::int16_t>(choice);
        f.menus.frmExitMSG.ShowChoice(choice);
        f.menus.MenuEnter();
        return true;
      }
      if (keypad.click_at(e.x, e.y)) return true;
      const osd::Caption& exit_option = f.lblopt6;
      // The caption's bounds are in twips and are converted to pixels before the hit test.
      const int t = osd::kTwipsPerPixel;
      if (exit_option.Visible() &&
          inside({exit_option.Left() / t, exit_option.Top() / t, exit_option.Width() / t, exit_option.Height() / t},
                 e.x, e.y)) {
        operations.call(Op::ShowExitDialog);
        return true;
      }
      // Clicks outside the video area are left to other handlers, which is the false return.
      if (!inside(f.Picture1, e.x, e.y)) return false;
      f.menus.CloseTitleFRM();
      return true;
    }
    default: return false;
  }
}

bool InputLayer::on_overlay_key(int vk) {
  if (about.Visible()) {
    // Any key closes the About box and is consumed.
    about.Hide();
    return true;
  }
  return popup.on_key(vk);
}

}  // namespace vocari::input
