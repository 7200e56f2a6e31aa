#pragma once
// A started jukebox with a small catalogue of several languages, word counts, singers,
// favourites and phonetic symbols, driven through the menus by keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/text.h"
#include "menu/menus.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari::menu {

inline catalogue::SongRecord M(std::string code, std::string title, std::string lang, std::string singer = "歌手甲",
                               std::string sex = "男", std::string love = "0", std::string note = "ㄅ") {
  catalogue::SongRecord r;
  r.code = std::move(code);
  r.num = std::to_string(catalogue::CharCount(title));
  r.title = std::move(title);
  r.singer = std::move(singer);
  r.channel = "左";
  r.sex = std::move(sex);
  r.lang = std::move(lang);
  r.path = "/songs/" + r.code + ".mpg";
  r.love_song = std::move(love);
  r.note = std::move(note);
  return r;
}

// Five-character Mandarin titles in table order; in stroke order they read
// 一路向前走 (一 1), 十年的等待 (十 2), 王子的新衣 (王 4), 林間的小路 (林 8), 想念你的笑 (想 13).
inline std::vector<catalogue::SongRecord> MenuSongs() {
  std::vector<catalogue::SongRecord> v = {
      M("10001", "想念你的笑", "國語", "黃淑芬", "女", "1", "ㄒ"),
      M("10002", "林間的小路", "國語", "王大明", "男", "99", "ㄌ"),
      M("10003", "一路向前走", "國語", "王大明", "男", "0", "ㄧ"),
      M("10004", "王子的新衣", "國語", "李志強", "男", "0", "ㄨ"),
      M("10005", "十年的等待", "國語", "安德魯史密斯先生", "男", "0", "ㄕ"),
      M("10006", "雨夜", "國語"),
      M("10007", "讓我們一起唱到天亮吧", "國語", "王大明", "合", "0", "ㄖ"),
      M("10008", "一首唱給遠方朋友的老情歌", "國語"),
      M("10009", "長歌", "國語"),
      M("20001", "港邊的思念", "台語", "陳建宏", "男", "01", "ㄍ"),
      M("20002", "夜", "台語"),
  };
  v[8].num = "多";  // a count written as "多" joins the long titles
  return v;
}

struct MenuFixture : input::JukeboxFixture {
  explicit MenuFixture(std::vector<catalogue::SongRecord> rows = MenuSongs()) : JukeboxFixture(std::move(rows)) {}
  Menus& m() { return f().menus; }
  State state() { return m().state(); }
  void keys(std::initializer_list<const char*> chords) {
    for (const char* c : chords) press(c);
  }
  // Titles of the page lines as shown.
  std::vector<std::string> page_titles() {
    std::vector<std::string> t;
    for (std::size_t i = 5; i < 10; ++i)
      if (f().CaptionSongNane(i).Visible() && !f().CaptionSongNane(i).text().empty())
        t.push_back(f().CaptionSongNane(i).text());
    return t;
  }
  std::vector<std::string> list_codes() {
    std::vector<std::string> c;
    const auto& g = f().catalogue.MSFlexGrid1;
    for (std::size_t r = 0; r < g.rows(); ++r) c.push_back(g.text(r, 0));
    return c;
  }
};

}  // namespace vocari::menu
