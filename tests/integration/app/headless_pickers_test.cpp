// The picker strips in the real program, headless on the demo folder, while a song plays: by
// singer group, surname and singer; by phonetic symbol; and a playing song put into a
// favourites category and listed from it. Screenshots show the strips see-through.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "catalogue/sample_catalogues.h"
#include "catalogue/text.h"
#include "integration/app/headless_fixture.h"
#include "integration/app/screenshot_pixels.h"
#include "util/collation.h"

namespace vocari {
namespace {

namespace fs = std::filesystem;
using catalogue::SongRecord;

// A song with a file that plays while the pickers are used (雨, an MPEG video).
constexpr const char* kPlaying = "12340";

// Adds the demo catalogue to HeadlessRun, so each test works out its expected lists from the rows
// itself and compares them with the program's dumps.
struct HeadlessPickers : HeadlessRun {
  void SetUp() override {
    HeadlessRun::SetUp();
    // GTEST_SKIP in the base SetUp only returns from that function, so without this check the
    // fixture would go on to read a folder that was never copied.
    if (IsSkipped()) return;
    if (!fs::exists(install.path() / "SONGS")) GTEST_SKIP() << "build the demo songs (target demo_media) first";
    rows = catalogue::DemoCatalogue(install.path());
  }
  // The script: a song starts, then each line with a pause after it, as a person types.
  RunResult Run(const std::vector<std::string>& lines) {
    // The song is typed at three seconds and given three more to start, so every picker key
    // arrives while it plays.
    std::string script = std::string("wait 3\ntype ") + kPlaying + "\nwait 3\n";
    for (const auto& l : lines) script += l + "\nwait 0.3\n";
    return run(script + "quit\n", install.path());
  }
  // Sorts in place by the title's stroke-order key, with equal keys ordered by code. Callers use
  // the sorted list, not the returned first code, which is "" for an empty list.
  std::string Sorted(std::vector<SongRecord>& list) {
    std::stable_sort(list.begin(), list.end(), [&](const SongRecord& a, const SongRecord& b) {
      const auto ka = collator->SortKey(a.title), kb = collator->SortKey(b.title);
      return ka != kb ? ka < kb : a.code < b.code;
    });
    return list.empty() ? "" : list[0].code;
  }
  // Keys that move a picker's cursor from cell `from` to cell `to` along the rows.
  static std::vector<std::string> Moves(long from, long to) {
    // Gives abs(to - from) presses of one arrow. For example, Moves(5, 2) gives three "key Left",
    // and Moves(5, 5) gives none.
    return std::vector<std::string>(static_cast<std::size_t>(std::abs(to - from)),
                                    to > from ? "key Right" : "key Left");
  }
  // Share of the strip's cells (outside Zoom) that show the picture beneath, not the key colour.
  static void ExpectSeeThrough(const fs::path& png, const char* what) {
    const ScreenshotPixels s(png);
    ASSERT_TRUE(s.ok()) << what;
    // Counts exact pixels over the whole picture: pure blue (0,0,255) must never appear, and dark
    // blue (0,0,192) must cover more than 500 pixels.
    int key_blue = 0, zoom_blue = 0;
    for (int y = 0; y < s.h(); ++y)
      for (int x = 0; x < s.w(); ++x) {
        const Pixel p = s.at(x, y);
        if (p.r == 0 && p.g == 0 && p.b == 255) ++key_blue;
        if (p.r == 0 && p.g == 0 && p.b == 192) ++zoom_blue;
      }
    EXPECT_EQ(key_blue, 0) << what << ": no pure-blue cell background is drawn";
    EXPECT_GT(zoom_blue, 500) << what << ": the dark-blue highlight box is drawn";
  }
  std::vector<SongRecord> rows;
  // Shared by Sorted and the surname sort, so both expectations follow the same stroke order.
  std::unique_ptr<util::Collator> collator = util::MakeStrokeOrderCollator();
};

TEST_F(HeadlessPickers, ASingerOfTheFemaleGroupIsChosenBySurnameAndOneOfHerSongsQueued) {
  std::vector<std::string> surnames;
  for (const auto& r : rows)
    if (catalogue::FirstChars(r.sex, 1) == "女") surnames.emplace_back(catalogue::FirstChars(r.singer, 1));
  std::sort(surnames.begin(), surnames.end(), [&](const auto& a, const auto& b) {
    // Sorts by stroke key, with byte order breaking ties, so equal surnames end up next to each
    // other for std::unique.
    return collator->SortKey(a) < collator->SortKey(b) || (collator->SortKey(a) == collator->SortKey(b) && a < b);
  });
  surnames.erase(std::unique(surnames.begin(), surnames.end()), surnames.end());
  // This is the cursor target among the surname cells; if 林 were absent, it would equal
  // surnames.size().
  const long lin = std::find(surnames.begin(), surnames.end(), "林") - surnames.begin();
  std::vector<SongRecord> songs;
  for (const auto& r : rows)
    if (r.singer == "林雅婷" && catalogue::FirstChars(r.sex, 1) == "女") songs.push_back(r);
  Sorted(songs);
  // This is the number of Down presses from the top row of 林雅婷's list to the first song with a
  // non-empty path.
  const long first_with_file =
      std::find_if(songs.begin(), songs.end(), [](const SongRecord& r) { return !r.path.empty(); }) - songs.begin();

  const auto shot_surnames = work / "surnames.png", shot_singers = work / "singers.png";
  std::vector<std::string> script = {"key Ctrl+A", "key Down", "key Enter", "key Right", "key Enter", "dump"};
  // The first dump puts the surname picker's cursor at row 0, column 5, so the moves start from
  // cell 5.
  for (const auto& m : Moves(5, lin)) script.push_back(m);
  script.insert(script.end(), {"screenshot " + shot_surnames.string(), "key Enter", "dump",
                               "screenshot " + shot_singers.string(), "key Enter", "dump"});
  for (long i = 0; i < first_with_file; ++i) script.push_back("key Down");
  script.push_back("key Enter");
  script.push_back("dump");
  const RunResult r = Run(script);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = r.dumps();
  // There is one dump each for the surname picker, the singer picker, the singer's list and the
  // queue after the pick.
  ASSERT_EQ(d.size(), 4u) << r.out;

  const auto& surname_picker = d[0]["pickers"]["frmSinger"];
  EXPECT_EQ(d[0]["menu"]["state"], "SurnamePicker");
  EXPECT_TRUE(surname_picker["visible"].get<bool>());
  EXPECT_EQ(d[0]["pickers"]["SingerSex"], "女");
  std::vector<std::string> shown;
  for (const auto& row : surname_picker["rows"])
    for (const auto& cell : row)
      if (!cell.get<std::string>().empty()) shown.push_back(cell);
  EXPECT_EQ(shown, surnames);
  EXPECT_EQ(surname_picker["row"], 0);
  EXPECT_EQ(surname_picker["col"], 5);

  const auto& singer_picker = d[1]["pickers"]["FrmSinger2"];
  EXPECT_EQ(d[1]["menu"]["state"], "SingerPicker");
  EXPECT_EQ(d[1]["pickers"]["SingerName"], "林");
  EXPECT_EQ(singer_picker["Zoom"], "林雅婷");
  // Enter is pressed straight away in the singer picker, so 林雅婷 must be both the Zoom text and the
  // first cell.
  EXPECT_EQ(singer_picker["rows"][0][0], "林雅婷");

  EXPECT_EQ(d[2]["menu"]["state"], "SingerList");
  EXPECT_EQ(d[2]["pickers"]["SingerName"], "林雅婷");
  EXPECT_EQ(d[2]["menu"]["list_rows"], songs.size());
  EXPECT_EQ(d[2]["menu"]["page"][0]["code"], songs[0].code);

  ASSERT_LT(first_with_file, static_cast<long>(songs.size()));
  // The queue holds the playing song followed by the one picked from the list.
  EXPECT_EQ(d[3]["LstSong"], (nlohmann::json{kPlaying, songs[static_cast<std::size_t>(first_with_file)].code}));
  ExpectSeeThrough(shot_surnames, "surnames");
  ExpectSeeThrough(shot_singers, "singers");
}

TEST_F(HeadlessPickers, APhoneticSymbolListsItsSongsAndOneIsQueued) {
  std::vector<SongRecord> songs;
  for (const auto& r : rows)
    if (r.note == "ㄒ") songs.push_back(r);
  Sorted(songs);
  ASSERT_FALSE(songs.empty());
  // The list opens at row 0 and Enter queues it, so the first ㄒ song must be able to play.
  ASSERT_FALSE(songs[0].path.empty()) << "the first ㄒ song has a file";
  const auto shot = work / "phonetic.png";
  // From ㄊ (row 0, column 5) down to ㄕ and left to ㄒ.
  const RunResult r = Run({"key Ctrl+A", "key Down", "key Down", "key Enter", "dump", "screenshot " + shot.string(),
                           "key Down", "key Left", "key Left", "key Left", "key Enter", "dump", "key Enter", "dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 3u) << r.out;
  EXPECT_EQ(d[0]["menu"]["state"], "PhoneticPicker");
  EXPECT_EQ(d[0]["pickers"]["frmPhonSong"]["Zoom"], "ㄊ");
  // The phonetic picker is dumped with eight rows of symbols.
  EXPECT_EQ(d[0]["pickers"]["frmPhonSong"]["rows"].size(), 8u);
  EXPECT_EQ(d[1]["menu"]["state"], "PhoneticList");
  EXPECT_EQ(d[1]["pickers"]["PhonInitial"], "ㄒ");
  EXPECT_EQ(d[1]["menu"]["list_rows"], songs.size());
  // The queued song is the first in stroke order, because no Down key is pressed in the list.
  EXPECT_EQ(d[2]["LstSong"], (nlohmann::json{kPlaying, songs[0].code}));
  ExpectSeeThrough(shot, "phonetic symbols");
}

TEST_F(HeadlessPickers, APlayingSongGoesIntoCategoryZeroOneAndIsListedThere) {
  const auto shot = work / "love.png";
  const RunResult r =
      Run({"key B", "dump", "key Right", "key Enter", "dump", "key Ctrl+A", "key Down", "key Down", "key Down",
           "key Enter", "dump", "screenshot " + shot.string(), "key Right", "key Enter", "dump"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto d = r.dumps();
  ASSERT_EQ(d.size(), 4u) << r.out;
  EXPECT_EQ(d[0]["menu"]["state"], "LoveBar");
  EXPECT_TRUE(d[0]["pickers"]["LoveBarOpen"].get<bool>());
  EXPECT_EQ(d[0]["pickers"]["LoveSaveCategory"], "99");
  EXPECT_EQ(d[1]["pickers"]["LoveSaveCategory"], "1");
  EXPECT_FALSE(d[1]["pickers"]["LoveBarOpen"].get<bool>());
  {
    sqlite3* db = nullptr;
    // The catalogue is opened read-only once the program has exited, to see what the save actually
    // wrote.
    ASSERT_EQ(sqlite3_open_v2((install.path() / "KTV.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT LoveSong FROM KTV WHERE KtvCode = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, kPlaying, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "1") << "01 is stored as 1";
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  EXPECT_EQ(d[2]["menu"]["state"], "LovePicker");
  // The first picker row starts with 99, followed by the categories shown as two digits.
  EXPECT_EQ(d[2]["pickers"]["FrmLoveSong"]["rows"][0], (nlohmann::json{"99", "01", "02", "03", "04"}));
  EXPECT_EQ(d[3]["menu"]["state"], "LoveList");
  EXPECT_EQ(d[3]["pickers"]["LoveListCategory"], "1");
  // rows was read in SetUp before the save, so the playing song's new value is not among them; the
  // starting 1 accounts for it.
  std::size_t category_one = 1;  // the playing song, now in 01
  for (const auto& row : rows) category_one += row.love_song == "1" ? 1 : 0;
  EXPECT_EQ(d[3]["menu"]["list_rows"], category_one) << "雨 is listed in 01 with the songs stored as 1";
  ExpectSeeThrough(shot, "favourites categories");
}

}  // namespace
}  // namespace vocari
