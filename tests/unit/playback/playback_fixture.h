#pragma once
// A started jukebox whose catalogue songs have files in the install folder, played by the fake
// media graph on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/container.h"
#include "unit/input/jukebox_fixture.h"

namespace vocari::playback {

using catalogue::Song;

// Title of each song, for the captions.
inline constexpr const char* kVideoA = "影片一";
inline constexpr const char* kVideoB = "影片二";
inline constexpr const char* kVideoC = "影片三";

// Paths are file names made in the install folder's "songs" folder; "" leaves the row without
// a path, a name starting with "missing" is never created.
inline std::vector<catalogue::SongRecord> PlaybackSongs() {
  return {Song("20001", kVideoA, "甲", "a.mpg", "左", "男", "國語"),
          Song("20002", kVideoB, "乙", "b.avi", "右", "女", "台語"),
          Song("20003", kVideoC, "丙", "c.mpg", "左", "合唱", "國語"),
          Song("20004", "歌詞歌", "丁", "d.kar", "左", "男", "國語"),
          Song("20005", "音樂", "戊", "e.mp3", "左", "男", "國語"),
          Song("20006", "波形", "己", "f.wav", "左", "男", "國語"),
          Song("20007", "旋律", "庚", "g.mid", "左", "男", "國語"),
          Song("20008", "容器一", "辛", "h.XXX", "左", "男", "國語"),
          Song("20009", "容器二", "壬", "i.xxx", "左", "男", "國語"),
          Song("20010", "壞容器", "癸", "bad.XXX", "左", "男", "國語"),
          Song("20011", "壞檔", "子", "broken.mpg", "左", "男", "國語"),
          Song("20012", "沒檔案", "丑", "missing.mpg", "左", "男", "國語"),
          Song("20013", "無路徑", "寅", "", "左", "男", "國語")};
}

struct PlaybackFixture : input::JukeboxFixture {
  explicit PlaybackFixture(std::vector<catalogue::SongRecord> rows = PlaybackSongs())
      : JukeboxFixture(std::move(rows)) {
    auto& media = fake.media;
    for (auto& r : store().rows()) {
      if (r.path.empty()) continue;
      const std::string name = r.path;
      r.path = (install.path() / "songs" / name).string();
      if (name.rfind("missing", 0) == 0) continue;
      if (name == "bad.XXX") {
        install.write("songs/" + name, std::string("\x10\x00\x00\x00not a zlib stream at all", 27));
      } else if (name == "h.XXX" || name == "i.xxx") {
        const auto media_file = install.write("songs/" + name + ".src", "pretend this is an RMVB video");
        EXPECT_TRUE(CompressFile(media_file, r.path).ok);
      } else {
        install.write("songs/" + name, "media");
      }
      if (name == "broken.mpg") media.by_path[r.path] = {OpenResult::CannotRender, 0};
    }
    // Every song lasts a minute unless a test says otherwise.
    for (auto& [ext, m] : media.by_extension) m.duration = 60.0;
    install.write("SOUND/PAPAHand.WAV", "RIFF");
    f().settings.RandomOff = 1;
  }

  std::string path_of(const std::string& code) {
    for (const auto& r : store().rows())
      if (r.code == code) return r.path;
    return {};
  }
  // Types a song number on the main row of digits, then lets a moment pass as a person
  // would before the next.
  void pick(const std::string& code) {
    type(code);
    loop.run_for(std::chrono::milliseconds(300));
  }
  // Runs the loop (virtual time) until `done`, at most `limit_s` seconds of virtual time.
  bool run_until(const std::function<bool()>& done, double limit_s = 600) {
    const long end = ms() + static_cast<long>(limit_s * 1000);
    bool ok = false;
    loop.run_until([&] { return (ok = done()) || ms() >= end; });
    return ok;
  }
  std::string playing_path() const { return fake.media.status().open ? fake.media.status().path : ""; }
  bool playing(const std::string& code) {
    const auto s = fake.media.status();
    return s.open && s.state == "playing" && s.path == path_of(code);
  }
  // Paths opened so far, in order.
  std::vector<std::string> opened() const {
    std::vector<std::string> out;
    for (const auto& c : fake.media.calls)
      if (c.rfind("Open ", 0) == 0) out.push_back(c.substr(5));
    return out;
  }
  std::vector<std::string> box_texts() {
    std::vector<std::string> out;
    for (const auto& b : f().boxes.history()) out.push_back(b.text);
    return out;
  }
};

}  // namespace vocari::playback
