#pragma once
// The menu part of the state dump.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::menu {

void dump_menu(Form1& form, nlohmann::json& j);

}  // namespace vocari::menu
