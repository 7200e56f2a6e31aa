#include <nlohmann/json.hpp>

#include "app/form1.h"

namespace vocari::display {

// Writes the display modes and the brightness state of the form into the JSON dump under "display"
// and "brightness". It only reads the two objects.
void dump_display(Form1& f, nlohmann::json& j) {
  auto mode = [](const Mode& m) {
    return nlohmann::json{{"width", m.width}, {"height", m.height}, {"bits", m.bits}, {"frequency", m.frequency}};
  };
  const DisplayModes& d = f.display_modes;
  j["display"] = {{"found", mode(d.found())},           {"last", mode(d.last())},
                  {"applied", mode(d.current())},       {"logical_screen", mode(d.logical_screen())},
                  {"applied_count", d.applied_count()}, {"full_screen_restored", f.window_mode.restored}};
  const Brightness& b = f.brightness;
  // Only red entries 0, 128 and 255 of the ramp are dumped, as a sample of its shape.
  const GammaRamp& r = b.ramp();
  j["brightness"] = {{"BrightnessStep", b.BrightnessStep},
                     {"GammaAvailable", b.GammaAvailable},
                     {"ramp", {r.red[0], r.red[128], r.red[255]}},
                     {"applied_by", b.display_applies() ? "display" : "renderer"},
                     {"tone", !b.tone().empty()}};
}

}  // namespace vocari::display
