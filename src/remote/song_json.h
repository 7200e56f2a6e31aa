#pragma once
// A page of songs as the phone remote answers it, written straight into text: the answer every
// search and browse sends, so it skips building a JSON tree per song. Server threads.
#include <string>

#include "remote/song_index.h"

namespace vocari::remote {

// {"page_size":N,"songs":[{"code","group","lang","num","singer","title"}...],"total":N}, the
// same text nlohmann::json writes for it (keys in order, UTF-8 kept, controls escaped). A field
// that is not valid UTF-8 makes the whole page go through nlohmann::json, which replaces the bad
// bytes.
std::string songs_page_json(const SongPage& page);

}  // namespace vocari::remote
