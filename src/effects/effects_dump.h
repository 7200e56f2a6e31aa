#pragma once
// The effects' part of the state dump: every effect slider and switch, the mixer volume wanted, and
// each effect of the song's chain with its properties as the audio thread reads them.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::effects {

void dump_effects(Form1& form, nlohmann::json& out);

}  // namespace vocari::effects
