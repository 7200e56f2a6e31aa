/*
 * Writes the reservation queue and the input-layer state into a JSON object. The queue goes in
 * both as per-column arrays and as one object per entry, followed by the typed number, the key
 * flags, the dispatcher counters and the names of unwired calls.
 */
#include "input/input_dump.h"

#include "app/form1.h"

namespace vocari::input {

void dump_input(Form1& f, nlohmann::json& j) {
  static constexpr const char* kNames[] = {"LstSong", "LstSongName", "LstSinger", "LstChannel",
                                           "LstSex",  "LstLang",     "LstNum",    "LstSongPath"};
  const auto cols = f.queue.columns();
  nlohmann::json entries = nlohmann::json::array();
  for (std::size_t i = 0; i < f.queue.size(); ++i) {
    nlohmann::json e;
    // Each entry object uses the same column names as the column arrays and takes row i from each
    // column.
    for (std::size_t c = 0; c < cols.size(); ++c) e[kNames[c]] = cols[c]->at(i);
    entries.push_back(e);
  }
  for (std::size_t c = 0; c < cols.size(); ++c) j[kNames[c]] = *cols[c];
  j["queue"] = entries;
  j["queue_in_step"] = f.queue.in_step();
  j["QueueText"] = f.queue.QueueText;
  j["typed_number"] = f.LblTitle2.text();
  j["TxtSongCode"] = f.catalogue.TxtSongCode;
  j["KeySoundOn"] = f.settings.KeySoundOn;
  j["InsertFirst"] = f.InsertFirst;
  j["InsertAllowed"] = f.InsertAllowed;
  j["KeypadToggle"] = f.input.KeypadToggle;
  // Only whether a custom key table is in use is recorded, not its keys.
  j["custom_keys"] = f.input.custom_keys().has_value();
  j["last_action"] = f.input.last_action;
  j["actions_run"] = f.input.actions_run;
  nlohmann::json unwired = nlohmann::json::array();
  for (const auto& name : f.unwired.calls()) unwired.push_back(name);
  j["unwired_calls"] = unwired;
}

}  // namespace vocari::input
