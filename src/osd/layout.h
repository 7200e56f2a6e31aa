#pragma once
// The hand-made screen layout per screen width (640, 800, 1024): places of the menu,
// status-line and favourites captions, and font sizes grown from one base size.
#include "osd/controls.h"

namespace vocari::settings {
struct Settings;
}

namespace vocari::osd {

// Applied once at start-up, after the display mode is set. `screen_width` is the width in
// pixels the screen reports; `marquee_running` tells whether TmrLabelSong runs.
void TitleWordPostion(FormControls& c, const settings::Settings& s, int screen_width, bool marquee_running);

}  // namespace vocari::osd
