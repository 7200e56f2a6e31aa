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
}  // namespace

InputLayer::InputLayer(Form1& form, UnwiredCalls& unwired) : form_(form), operations(unwired) {}

void InputLayer::attach() {
  form_.hotkey_handler = [this](int vk, int modifiers) { HotKeyWindowProc(vk, modifiers); };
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
    f.Timer1.set_Enabled(false);
    f.SongSkipped = true;
    ops.call(Op::plsNext);
  });
  ops.wire(Op::InsertPick, [&f, &ops] {
    f.InsertFirst = true;
    ops.call(Op::InsertSong);
  });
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
  custom_.reset();
  if (const auto file = find_key_code_file(form_.InstallFolder)) custom_ = CustomKey(*file);
  bindings_ = custom_ ? KeyBindings::custom(*custom_) : KeyBindings::builtin();
}

void InputLayer::HotKeyWindowProc(int vk, int modifiers) {
  if (const auto code = bindings_.code_for(vk, modifiers)) DoFunctions(static_cast<std::uint8_t>(*code));
}

void InputLayer::DoFunctions(std::uint8_t code) {
  Form1& f = form_;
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

  ++actions_run;
  last_action = code;
  try {
    if (code < kActionCount) {
      if (const auto op = HotKeyTable[code].operation)
        operations.call(*op);
      else if (const auto digit = digit_of_code(code))
        DigitKey(*digit);
    }
  } catch (const std::exception& e) {
    f.errors.raise(kOperationFailed, e.what());
    f.LogError("DoFunctions");
    return;
  }
  f.SongSkipped = false;
  f.HideNameList = false;
}

std::filesystem::path InputLayer::digit_sound(int digit) const {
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
  if (form_.menus.on_mouse(e)) return true;
  switch (e.type) {
    case InputEvent::Type::DblClick:
      if (keypad.click_at(e.x, e.y)) return true;
      keypad.Form_DblClick();
      return true;
    case InputEvent::Type::Click: return keypad.click_at(e.x, e.y);
    default: return false;
  }
}

}  // namespace vocari::input
