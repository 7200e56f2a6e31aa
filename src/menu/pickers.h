#pragma once
// The windows the menus hand over to: the four picker strips (surnames, singers, phonetic
// symbols, favourites categories) and the favourites bar. The menus call
// them directly. User-interface thread only.
#include <string>

#include "menu/favourites.h"
#include "menu/phonetic_picker.h"
#include "menu/singer_pickers.h"

namespace vocari::menu {}  // namespace vocari::menu
