#pragma once
// The state dump: one JSON object keyed by the program's own names. It is the contract
// end-to-end tests read, so names stay stable.
#include <nlohmann/json.hpp>

namespace vocari {

class Form1;

nlohmann::json dump_state(Form1& form);

}  // namespace vocari
