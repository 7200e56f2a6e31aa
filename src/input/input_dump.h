#pragma once
// The input layer's and the reservation queue's part of the state dump.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::input {

void dump_input(Form1& form, nlohmann::json& out);
// The popup menu ("popup") and the About box ("about_box").
void dump_popup(Form1& form, nlohmann::json& out);

}  // namespace vocari::input
