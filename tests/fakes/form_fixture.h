#pragma once
// A main window on the fake platform with a scratch install folder, for tests of the core.
#include <memory>
#include <string>

#include "app/form1.h"
#include "app/screen_input.h"
#include "fakes/fake_platform.h"
#include "fakes/temp_folder.h"

namespace vocari::fakes {

struct FormFixture {
  explicit FormFixture(const std::string& font_ini = default_ini(), bool with_catalogue = true) {
    if (!font_ini.empty()) install.write("FONT.INI", font_ini);
    if (with_catalogue) install.write("KTV.db", "");
    fake.media.attach(loop);
    fake.idle_video.attach(loop);
    form = std::make_unique<Form1>(fake.platform, loop,
                                   StartOptions{install.path(), [this](const char* name) { return getenv(name); }});
    input = std::make_unique<ScreenInput>(*form);
    loop.add_source(input.get());
  }
  ~FormFixture() {
    loop.remove_source(input.get());
    fake.media.detach();  // its end timer belongs to the loop, which goes first
    fake.idle_video.detach();
  }

  const char* getenv(const char* name) {
    if (std::string(name) == "XDG_CACHE_HOME") {
      cache = (home / "cache").string();
      return cache.c_str();
    }
    return nullptr;
  }

  static std::string default_ini() {
    return "[螢幕寬度]\n寬度=800\n[螢幕高度]\n高度=600\n[螢幕頻率]\n頻率=60\n[跑馬燈歡迎詞]\n文字=歡迎光臨\n"
           "[跑馬燈速度]\n速度=300\n[程式管理員]\n數值=1\n[按鍵響聲]\n啟動=0\n";
  }

  void key(int vk, int modifiers = 0) {
    InputEvent e;
    e.vk = vk;
    e.modifiers = modifiers;
    fake.screen.input.push_back(e);
    fake.clock.wake();  // like a real key press, it ends the loop's wait
  }
  long ms() const { return static_cast<long>(fake.clock.now().count() / 1000); }

  FakePlatform fake;
  EventLoop loop{fake.clock};
  TempFolder install;
  TempFolder home;
  std::string cache;
  std::unique_ptr<Form1> form;
  std::unique_ptr<ScreenInput> input;
};

}  // namespace vocari::fakes
