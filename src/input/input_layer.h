#pragma once
// The input layer (the hotkey module): registers the keys at start-up, turns each key into
// its action code and runs the dispatcher DoFunctions; owns number entry, the on-screen
// keypad and the key click sounds. User-interface thread only.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "input/about_box.h"
#include "input/hotkey_table.h"
#include "input/key_codes.h"
#include "input/keypad.h"
#include "input/number_entry.h"
#include "input/operations.h"
#include "input/popup_menu.h"
#include "platform/screen.h"

namespace vocari {
class Form1;
}

namespace vocari::input {

class InputLayer {
  Form1& form_;  // first: the members below are built with it

 public:
  InputLayer(Form1& form, UnwiredCalls& unwired);
  InputLayer(const InputLayer&) = delete;
  InputLayer& operator=(const InputLayer&) = delete;

  Operations operations;
  NumberEntry entry{form_, operations};
  Keypad keypad{form_, operations, entry};
  PopupMenu popup{form_, operations};
  AboutBox about{form_};

  // Takes the main window's keys and wires the operations this layer implements. Called
  // once the main window is built.
  void attach();

  // Start-up: registers the keys, from the key-code file when the install folder has one,
  // else the built-in table.
  void RegisterHotKeys();
  const KeyBindings& bindings() const { return bindings_; }
  // The custom key table read at start-up, if a key-code file was used.
  const std::optional<CustomKeyTable>& custom_keys() const { return custom_; }

  // Reads the key-code file into the custom key table. A file that cannot be read at all
  // is logged under "CustomKey" and leaves the built-in keys in use (nullopt).
  std::optional<CustomKeyTable> CustomKey(const KeyCodeFile& file);

  // A key with its modifiers: the action code it is registered for goes to DoFunctions.
  void HotKeyWindowProc(int vk, int modifiers);
  // The dispatcher.
  void DoFunctions(std::uint8_t code);
  // Digit entry of the digit keys: click sound, CloseOtherMenu, then the number entry.
  void DigitKey(int digit);

  // Key click sounds.
  void SoundKey();
  void PlayWave(const std::filesystem::path& file);
  // The click file of a digit: install folder + "\SOUND\<d>.WAV" (names matched without case).
  std::filesystem::path digit_sound(int digit) const;

  // Mouse input: the About box and the popup menu while open, the right click that opens the
  // menu, the exit dialog's captions, 退出操作, the keypad, a click on the video. False when
  // nothing took it.
  bool on_mouse(const InputEvent& event);
  // A key while the popup menu or the About box is open; true when it took the key.
  bool on_overlay_key(int vk);

  // The toggle state of the on-screen button panel (true from start-up).
  bool KeypadToggle = false;
  // Codes DoFunctions has run (for the state dump and tests), and the last one.
  std::uint64_t actions_run = 0;
  int last_action = -1;

 private:
  void wire_own_operations();

  KeyBindings bindings_;
  std::optional<CustomKeyTable> custom_;
};

}  // namespace vocari::input
