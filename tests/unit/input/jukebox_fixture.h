#pragma once
// A started jukebox on the fake platform with a small catalogue, driven by keys the way a
// keyboard or remote drives it.
#include <string>
#include <vector>

#include "input/virtual_keys.h"
#include "unit/catalogue/catalogue_fixture.h"

namespace vocari::input {

using catalogue::Song;

inline std::vector<catalogue::SongRecord> JukeboxSongs() {
  return {Song("10001", "月亮代表我的心", "鄧麗君"),
          Song("10002", "甜蜜蜜", "鄧麗君"),
          Song("10003", "童話", "光良"),
          Song("10004", "小幸運", "田馥甄", "/songs/d.mpg"),
          Song("10005", "沒有檔案", "王大明", ""),
          Song("00001", "服務碼歌", "測試")};
}

// A mouse event at (x, y), logical pixels.
inline InputEvent mouse(InputEvent::Type type, int x, int y) {
  InputEvent e;
  e.type = type;
  e.x = x;
  e.y = y;
  return e;
}

struct JukeboxFixture : catalogue::CatalogueFixture {
  explicit JukeboxFixture(std::vector<catalogue::SongRecord> rows = JukeboxSongs())
      : CatalogueFixture(std::move(rows)) {}

  // A key as the keyboard sends it, handled at once.
  void press(int vk, int modifiers = 0) {
    key(vk, modifiers);
    loop.DoEvents();
  }
  void press(const std::string& chord) {
    const auto c = parse_chord(chord);
    ASSERT_TRUE(c) << chord;
    press(c->vk, c->modifiers);
  }
  // Digits on the main row.
  void type(const std::string& digits) {
    for (char d : digits) press(d);
  }
  // Records calls of the named operations instead of running them.
  void record(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const auto op = op_named(n);
      ASSERT_TRUE(op) << n << " is no operation";
      f().input.operations.wire(*op, [this, n] { calls.emplace_back(n); });
    }
  }
  // Queue titles in order.
  std::vector<std::string> titles() { return f().queue.LstSongName; }

  std::vector<std::string> calls;
};

}  // namespace vocari::input
