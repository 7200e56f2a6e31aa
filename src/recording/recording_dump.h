#pragma once
// The recording subsystem's part of the state dump: the takes, the sing-along and the
// practice loop.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::recording {

void dump_recording(Form1& form, nlohmann::json& out);

}  // namespace vocari::recording
