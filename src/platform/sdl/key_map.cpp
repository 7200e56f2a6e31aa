/*
 * Turns SDL's physical-key scancodes and modifier masks into the Windows virtual-key numbers and
 * modifier bits the input layer uses. Letters and digits take their ASCII codes as key numbers;
 * keypad, function and editing keys go through ranges or a switch, and any other key gives 0,
 * which the screen's event loop skips.
 */
#include "platform/sdl/key_map.h"

#include "input/virtual_keys.h"

namespace vocari::sdl {

int vk_from_scancode(SDL_Scancode code) {
  namespace vk = input::vk;
  // These ranges rely on SDL numbering A..Z, 1..9, keypad 1..9 and F1..F12 consecutively, so an
  // offset from the first code gives the key; for example SDL_SCANCODE_C yields 'A' + 2.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  // SDL places 0 after 9 rather than before 1, so it is handled apart from the 1..9 range.
  if (code == SDL_SCANCODE_0) return '0';
  // The keypad digits run from Numpad0 upwards, so keypad 5 gives Numpad0 + 5; keypad 0 follows
  // keypad 9 in SDL and is handled in the switch.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return vk::Numpad0 + 1 + (code - SDL_SCANCODE_KP_1);
  // Only F1..F12 are mapped; F13 and higher fall through to 0.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return vk::F1 + (code - SDL_SCANCODE_F1);
  switch (code) {
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    // Both Enter keys give the same Return number, so the core cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_RETURN: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    default: return 0;
  }
}

// Each SDL mask covers the left and right key, so either Ctrl sets the Ctrl bit; Ctrl+Shift gives
// 2 | 4 = 6.
int modifiers_from_sdl(Uint16 mod) {
  int m = 0;
  if (mod & KMOD_ALT) m |= input::kAlt;
  if (mod & KMOD_CTRL) m |= input::kCtrl;
  if (mod & KMOD_SHIFT) m |= input::kShift;
  return m;
}

}  // namespace vocari::sdl
