#pragma once
// The state dump: one JSON object keyed by the program's own names. It is the contract
// end-to-end tests read, so names stay stable.
#include <nlohmann/json.hpp>
#include <string>

namespace vocari {

class Form1;

nlohmann::json dump_state(Form1& form);

// The dump as one line of JSON. Never throws on text: bytes that are not UTF-8 (wherever
// they came from) are written as U+FFFD.
std::string dump_state_text(Form1& form);

}  // namespace vocari
