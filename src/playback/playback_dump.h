#pragma once
// The playback part of the state dump: the song's graph, transport and the song cycle's state.
#include <nlohmann/json.hpp>

namespace vocari {
class Form1;
}

namespace vocari::playback {

void dump_playback(Form1& form, nlohmann::json& j);

}  // namespace vocari::playback
