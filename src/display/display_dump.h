#pragma once
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::display {

// The dump's "display" (modes and logical screen) and "brightness".
void dump_display(Form1& form, nlohmann::json& j);

}  // namespace vocari::display
