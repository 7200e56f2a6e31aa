// A page of songs written straight into text reads back as the JSON tree it stands for, with
// every awkward character a song's fields may hold.
#include "remote/song_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vocari::remote {
namespace {

using nlohmann::json;

// The answer as a JSON tree builds it.
std::string tree_answer(const SongPage& page) {
  json songs = json::array();
  for (const PublicSong* s : page.songs)
    songs.push_back({{"code", s->code},
                     {"title", s->title},
                     {"singer", s->singer},
                     {"lang", s->lang},
                     {"num", s->num},
                     {"group", s->group}});
  return json{{"songs", songs}, {"total", page.total}, {"page_size", SongIndex::kPageSize}}.dump(
      -1, ' ', false, json::error_handler_t::replace);
}

TEST(SongsPageJson, IsTheTextAJsonTreeWritesForEveryKindOfCharacter) {
  // clang-format off
  const std::vector<std::string> texts = {
      "", "雨夜花", "Say \"Hello\"", "back\\slash", "a/b", "tab\there", "line\nbreak", "\r\b\f",
      std::string("nul\0byte", 8), "\x01\x1f\x7f", "emoji \xF0\x9F\x8E\xA4", "ｒａｉｎ",
      "stray \xE4 byte", "\xC0\xAF overlong", "\xED\xA0\x80 surrogate", "cut \xE9\x9B",
  };
  // clang-format on
  for (const std::string& t : texts) {
    PublicSong a{"12345", t, "王大明", "國語", "3", "男", "0"}, b{t, "雨", t, t, t, t, ""};
    SongPage page;
    page.songs = {&a, &b};
    page.total = 1234567;
    EXPECT_EQ(songs_page_json(page), tree_answer(page)) << t;
    EXPECT_FALSE(json::parse(songs_page_json(page), nullptr, false).is_discarded()) << t;
  }
  EXPECT_EQ(songs_page_json(SongPage{}), tree_answer(SongPage{}));
}

}  // namespace
}  // namespace vocari::remote
