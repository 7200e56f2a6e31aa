#pragma once
// The input layer's and the reservation queue's part of the state dump.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::input {

void dump_input(Form1& form, nlohmann::json& out);

}  // namespace vocari::input
