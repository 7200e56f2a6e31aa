#pragma once
// Catalogue rows for the phone remote's tests: the fields a guest sees, and a path that must
// never reach one.
#include <string>

#include "catalogue/song_record.h"

namespace vocari::remote::testing_rows {

inline catalogue::SongRecord row(std::string code, std::string title, std::string singer, std::string sex = "男",
                                 std::string lang = "國語", std::string num = "1", std::string love = "0") {
  catalogue::SongRecord r;
  r.code = std::move(code);
  r.title = std::move(title);
  r.singer = std::move(singer);
  r.channel = "立體";
  r.sex = std::move(sex);
  r.lang = std::move(lang);
  r.num = std::move(num);
  r.path = "/secret/" + r.code + ".mpg";
  r.love_song = std::move(love);
  return r;
}

}  // namespace vocari::remote::testing_rows
