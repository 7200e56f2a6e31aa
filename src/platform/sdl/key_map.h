#pragma once
#include <SDL2/SDL.h>

namespace vocari::sdl {

// The Windows virtual-key number of a physical key; 0 for keys the jukebox ignores.
// Keypad digits map to the keypad numbers whatever the Num Lock state.
int vk_from_scancode(SDL_Scancode code);
// Alt 1, Ctrl 2, Shift 4.
int modifiers_from_sdl(Uint16 mod);

}  // namespace vocari::sdl
