// Runs the real program headless on a copy of the demo install folder, the way the README's
// script mode is used by people and by end-to-end tests.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "catalogue/sample_catalogues.h"
#include "fakes/temp_folder.h"
#include "integration/app/headless_fixture.h"
#include "integration/playback/test_media.h"
#include "util/collation.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;

TEST_F(HeadlessRun, StartsDumpsItsStateTakesAScreenshotAndQuits) {
  const auto png = work / "x.png";
  const RunResult r = run("dump\nwait 3\ndump\nscreenshot " + png.string() + "\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 2u) << r.out;
  EXPECT_FALSE(dumps[0]["KeyReady"].get<bool>()) << "the first dump runs while the program is still starting";
  const auto& d = dumps[1];
  EXPECT_TRUE(d["KeyReady"].get<bool>());
  EXPECT_EQ(d["InstallFolder"], install.path().string());
  EXPECT_EQ(d["sWidth"], 800);
  EXPECT_EQ(d["LblTitle"]["text"], "") << "the status line clears two seconds after start";
  EXPECT_FALSE(d["timers"]["Timer2keycode"]["Enabled"].get<bool>());
  EXPECT_FALSE(fs::exists(install / "Vocari_Error.log"));
  SDL_Surface* shot = IMG_Load(png.c_str());
  ASSERT_NE(shot, nullptr) << r.err;
  EXPECT_EQ(shot->w, 800);
  EXPECT_EQ(shot->h, 600);
  SDL_FreeSurface(shot);
}

TEST_F(HeadlessRun, KeysBeforeTheProgramIsReadyAreDropped) {
  const RunResult r = run("key KP1\nkey Ctrl+F5\nwait 2\ndump\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0]["dropped_keys"], 2);
}

TEST_F(HeadlessRun, ABadScriptLineIsReportedAndTheRestRuns) {
  const RunResult r = run("key NoSuchKey\nwait 2\ndump\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("script line 1"), std::string::npos) << r.err;
  EXPECT_EQ(r.dumps().size(), 1u);
}

// Each script line runs after the previous line's key has been handled: a dump right after a
// key shows what the key did, and one after a typed number shows the lookup's result.
TEST_F(HeadlessRun, ADumpAfterAKeyShowsWhatTheKeyDid) {
  const RunResult r =
      run("wait 3\nkey S\ndump\nkey S\ndump\ntype 12341\ndump\nkey F99999999999\nquit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  const std::string first = dumps[0]["LblTitle"]["text"], second = dumps[1]["LblTitle"]["text"];
  EXPECT_TRUE(first == "【無鍵聲】" || first == "【有鍵聲】") << first;
  EXPECT_TRUE(second == "【無鍵聲】" || second == "【有鍵聲】") << second;
  EXPECT_NE(first, second) << "each dump shows its own key's message";
  EXPECT_EQ(dumps[2]["TxtSongSum"], "1") << "the fifth digit's lookup queued the song";
  EXPECT_EQ(dumps[2]["TxtSongKey1"], "12341");
  EXPECT_NE(r.err.find("script line 8: cannot run \"key F99999999999\": no such key"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, ASecondCopyEndsAtOnceWhileTheFirstRuns) {
  // The first copy holds the lock once its first dump is out (the lock is taken before any
  // script line runs); the second one must then end without running its own script.
  work.write("bg.txt", "dump\nwait 60\nquit\n");
  const std::string bg = "env XDG_RUNTIME_DIR='" + runtime.path().string() + "' XDG_CONFIG_HOME='" +
                         (runtime / "config").string() + "' '" + binary.string() + "' --headless --install-folder '" +
                         install.path().string() + "' --script '" + (work / "bg.txt").string() + "' > '" +
                         (work / "bg.out").string() + "' 2>&1 & echo $! > '" + (work / "bg.pid").string() + "'";
  ASSERT_EQ(std::system(bg.c_str()), 0);
  for (int i = 0; i < 600 && fakes::TempFolder::read(work / "bg.out").find('{') == std::string::npos; ++i)
    std::system("sleep 0.1");
  ASSERT_NE(fakes::TempFolder::read(work / "bg.out").find('{'), std::string::npos) << "the first copy never started";
  const RunResult r = run("wait 2\ndump\nquit\n", install.path());
  std::system(("kill $(cat '" + (work / "bg.pid").string() + "') 2>/dev/null; sleep 0.5").c_str());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(r.out.empty()) << "the second copy ran its script: " << r.out;
}

TEST_F(HeadlessRun, NoCatalogueShowsTheWarningBoxAndExits) {
  fs::remove(install / "KTV.db");
  EXPECT_EQ(StartUpWarningBox(), "無歌庫 KTV.MDB 檔 - 請先行建立.");
}

// An LRC song typed in by number: the lyric rows and their wipe follow the song's position.
TEST_F(HeadlessRun, ALyricSongShowsItsLinesWipedAsTheTimingSays) {
  const fs::path songs = install / "SONGS";
  fs::create_directories(songs);
  ASSERT_EQ(testing_media::make_audio(songs / "12343.mp3", 16), "");
  std::ofstream(songs / "12343.lrc") << "[00:04.00]海風吹過沙灘\n[00:08.00]我在這裡等你\n[00:12.00]\n";
  // Point the song at this copy; a plain picture under the rows (no orange in it).
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((install / "KTV.db").c_str(), &db), SQLITE_OK);
  const std::string sql = "UPDATE KTV SET KtvPath='" + (songs / "12343.lrc").string() + "' WHERE KtvCode='12343'";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  fs::remove_all(install / "PIC");
  const fs::path shot[3] = {work / "a.png", work / "b.png", work / "c.png"};
  const RunResult r =
      run("wait 2\ntype 12343\nwait 1\ndump\nscreenshot " + shot[0].string() + "\nwait 5\ndump\nscreenshot " +
              shot[1].string() + "\nwait 4\ndump\nscreenshot " + shot[2].string() + "\nquit\n",
          install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto dumps = r.dumps();
  ASSERT_EQ(dumps.size(), 3u) << r.out;
  auto orange_pixels = [](const fs::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int n = 0;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) {
        const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
        const int red = (p >> 16) & 255, green = (p >> 8) & 255, blue = p & 255;
        n += red > 200 && green > 90 && green < 170 && blue < 60;
      }
    SDL_FreeSurface(s);
    return n;
  };
  const struct {
    const char* line;   // the line being sung, "" none
    double start, end;  // its timing
  } moments[] = {{"", 0, 0}, {"海風吹過沙灘", 4, 8}, {"我在這裡等你", 8, 12}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& lyrics = dumps[i]["song_picture"]["lyrics"];
    ASSERT_TRUE(lyrics["open"].get<bool>()) << lyrics.dump();
    const double position = lyrics["position"].get<double>();
    const int sung = orange_pixels(shot[i]);
    if (!*moments[i].line) {
      EXPECT_NE(lyrics["phase"], "singing");
      EXPECT_EQ(sung, 0) << "nothing wiped yet";
      continue;
    }
    ASSERT_GT(position, moments[i].start) << "the song runs late";
    ASSERT_LT(position, moments[i].end);
    EXPECT_EQ(lyrics["current_text"], moments[i].line);
    EXPECT_NEAR(lyrics["wipe"].get<double>(), (position - moments[i].start) / (moments[i].end - moments[i].start),
                1e-6);
    EXPECT_GT(sung, 100) << "the sung part is drawn";
  }
}

// The menus from the keyboard: by language and title length to a list in stroke order, a
// song picked from it, and Esc back out to nothing.
TEST_F(HeadlessRun, TheMenusListFiveCharacterMandarinSongsInStrokeOrderAndQueueOne) {
  std::vector<catalogue::SongRecord> five;
  for (const auto& r : catalogue::DemoCatalogue(install.path()))
    if (r.lang == "國語" && r.num == "5") five.push_back(r);
  const auto collator = util::MakeStrokeOrderCollator();
  std::stable_sort(five.begin(), five.end(), [&](const auto& a, const auto& b) {
    const auto ka = collator->SortKey(a.title), kb = collator->SortKey(b.title);
    return ka != kb ? ka < kb : a.code < b.code;
  });
  ASSERT_GE(five.size(), 5u);

  // A script line runs as soon as the one before lets events run; the pauses keep each key
  // after the last one has been handled, as a person pressing them would.
  std::string script = "wait 3\n";
  for (const char* line :
       {"key Ctrl+A", "dump", "key Enter", "key Right", "dump", "key Enter", "key Enter", "dump", "key Down",
        "key Down", "key Enter", "dump", "key Esc", "dump", "key Esc", "key Esc", "dump", "key Esc", "dump"})
    script += std::string(line) + "\nwait 0.3\n";
  const RunResult r = run(script + "quit\n", install.path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 7u) << r.out;
  EXPECT_EQ(d[0]["menu"]["state"], "TopMenu");
  EXPECT_EQ(d[0]["menu"]["highlighted"], "語系點歌");
  EXPECT_TRUE(d[0]["imgselect"]["visible"].get<bool>());
  EXPECT_EQ(d[1]["menu"]["state"], "LanguagePanel");
  EXPECT_EQ(d[1]["menu"]["highlighted"], "國語");
  EXPECT_EQ(d[1]["menu"]["TxtFindLang"], "國語");

  const auto& list = d[2]["menu"];
  EXPECT_EQ(list["state"], "WordList");
  EXPECT_EQ(d[2]["lblTitleMenu"]["text"], "國語");
  EXPECT_EQ(d[2]["lblTitleMenu2"]["text"], "5字部");
  EXPECT_EQ(list["list_rows"], five.size());
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list["page"][i]["title"], five[i].title) << i;
    EXPECT_EQ(list["page"][i]["code"], five[i].code) << i;
    EXPECT_EQ(d[2]["CaptionSongNane(" + std::to_string(i + 5) + ")"]["text"], five[i].title) << i;
  }

  const auto& picked = d[3];
  EXPECT_EQ(picked["queue"].size(), 1u);
  EXPECT_EQ(picked["LstSong"][0], five[2].code);
  EXPECT_EQ(picked["LstSongName"][0], five[2].title);
  EXPECT_EQ(picked["menu"]["state"], "WordList");
  EXPECT_EQ(picked["menu"]["list_row"], 2) << "the list comes back at the same row";
  EXPECT_TRUE(picked["InsertAllowed"].get<bool>());

  // Without the demo songs the picked song cannot load, and the end of the queue closes the
  // list; with them it plays and the list stays for Esc.
  if (!fs::exists(install / "SONGS")) GTEST_SKIP() << "build the demo songs (target demo_media) for the way back";
  EXPECT_EQ(d[4]["menu"]["state"], "WordPanel");
  EXPECT_EQ(d[4]["menu"]["highlighted"], "５");
  EXPECT_EQ(d[5]["menu"]["state"], "TopMenu");
  EXPECT_EQ(d[6]["menu"]["state"], "Closed");
  EXPECT_FALSE(d[6]["imgselect"]["visible"].get<bool>());
  EXPECT_FALSE(d[6]["lblTitleMenu"]["visible"].get<bool>());
  EXPECT_FALSE(fs::exists(install / "Vocari_Error.log"));
}

}  // namespace
}  // namespace vocari
