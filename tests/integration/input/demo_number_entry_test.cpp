// Typing song numbers against the demo catalogue (real SQLite) and a real key-code file
// read through mdbtools, with the rest of the platform faked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/form1.h"
#include "app/screen_input.h"
#include "fakes/fake_platform.h"
#include "fakes/temp_folder.h"
#include "platform/sqlite/access_table_reader.h"
#include "platform/sqlite/catalogue_files.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of the demo folder built under VOCARI_BINARY_DIR. When that folder
// or its KTV.db is missing, the test is skipped rather than failed.
struct DemoJukebox : ::testing::Test {
  void SetUp() override {
    const char* bin = std::getenv("VOCARI_BINARY_DIR");
    if (!bin || !fs::exists(fs::path(bin) / "demo" / "KTV.db")) GTEST_SKIP() << "build the demo folder first";
    // Copying a directory into an existing one with the recursive option copies its contents, so
    // KTV.db lands directly in install.path().
    fs::copy(fs::path(bin) / "demo", install.path(), fs::copy_options::recursive);
  }
  // Call this only after any extra files are in the install folder, since Form_Load reads the
  // folder. The second test copies its KeyCode.MDB in before calling start().
  void start() {
    form =
        std::make_unique<Form1>(platform, loop, StartOptions{install.path(), [this](const char* name) -> const char* {
                                                               // Only XDG_CACHE_HOME is answered, pointing into the
                                                               // home temp folder; every other name reads as unset.
                                                               // The text is kept in the member `cache` so the
                                                               // returned pointer stays valid after the lambda
                                                               // returns.
                                                               if (std::string(name) != "XDG_CACHE_HOME")
                                                                 return nullptr;
                                                               cache = (home / "cache").string();
                                                               return cache.c_str();
                                                             }});
    input = std::make_unique<ScreenInput>(*form);
    // The input source is registered before Form_Load, so key events pushed later reach the form
    // through DoEvents.
    loop.add_source(input.get());
    form->Form_Load();
    ASSERT_TRUE(form->catalogue.bound());
    loop.WaitSeconds(1);
  }
  void TearDown() override {
    // Only start() creates `input`; a test skipped in SetUp never gets that far.
    if (input) loop.remove_source(input.get());
  }
  // Each key is queued on the fake screen and the fake clock is woken, so the one DoEvents call
  // handles the key before press returns.
  void press(int vk, int modifiers = 0) {
    InputEvent e;
    e.vk = vk;
    e.modifiers = modifiers;
    fake.screen.input.push_back(e);
    fake.clock.wake();
    loop.DoEvents();
  }
  void type(const std::string& digits) {
    // The character's own code is used as the key code: '1' is sent as 0x31.
    for (char d : digits) press(d);
  }

  fakes::FakePlatform fake;
  sqlite::SqliteCatalogueOpener catalogue;
  sqlite::MdbAccessTableReader access_tables;
  // Members are built in declaration order, so `fake`, `catalogue` and `access_tables` already
  // exist when `platform` takes them. Only the catalogue and the Access reader are real.
  Platform platform{fake.clock, fake.shell,      fake.lock,     fake.screen, fake.fonts,
                    catalogue,  fake.sound,      access_tables, fake.mixer,  fake.media,
                    fake.midi,  fake.idle_video, fake.wave_in,  fake.takes,  fake.power};
  EventLoop loop{fake.clock};
  // These are declared before `form` and `input`, so they are destroyed after them and the files
  // stay in place while Form1 is torn down.
  fakes::TempFolder install, home;
  std::string cache;
  std::unique_ptr<Form1> form;
  std::unique_ptr<ScreenInput> input;
};

TEST_F(DemoJukebox, ATypedNumberIsShownAndQueuedAndOShowsTheQueue) {
  start();
  Form1& f = *form;
  type("123");
  EXPECT_EQ(f.LblTitle2.text(), "123");
  // "123" followed by "41" makes the five-digit code 12341, which is queued along with its title
  // and a path containing the code.
  type("41");
  ASSERT_EQ(f.queue.LstSong, std::vector<std::string>{"12341"});
  EXPECT_EQ(f.queue.LstSongName, std::vector<std::string>{"星空"});
  EXPECT_NE(f.queue.LstSongPath[0].find("12341"), std::string::npos) << f.queue.LstSongPath[0];
  EXPECT_EQ(f.LblTitle.text(), "12341 星空");
  EXPECT_TRUE(f.Timer1keycode.Enabled());
  type("12345");
  // After 12345 is also typed, O shows the waiting list; only substrings of the label are checked,
  // so the rest of its layout is free to change.
  press('O');
  EXPECT_NE(f.LblTitle.text().find("【待播 1 首】"), std::string::npos) << f.LblTitle.text();
  EXPECT_NE(f.LblTitle.text().find("1:一路向前走"), std::string::npos) << f.LblTitle.text();
  EXPECT_TRUE(f.TmrLabelSong.Enabled());
  EXPECT_TRUE(f.queue.in_step());
}

TEST_F(DemoJukebox, AnAccessFileWithoutAKeyTableKeepsTheBuiltInKeys) {
  const char* fixtures = std::getenv("VOCARI_FIXTURES");
  if (!fixtures || !fs::exists(fs::path(fixtures) / "access" / "jackcess_empty.mdb"))
    GTEST_SKIP() << "real-world fixtures absent";
  // The file is placed before start(), so Form_Load finds it. It has no KeyCode table, so the
  // built-in keys stay in force and 12341 is still queued.
  fs::copy_file(fs::path(fixtures) / "access" / "jackcess_empty.mdb", install / "KeyCode.MDB");
  start();
  EXPECT_FALSE(form->input.custom_keys());
  type("12341");
  EXPECT_EQ(form->queue.size(), 1u) << "the digit keys still work";
}

}  // namespace
}  // namespace vocari
