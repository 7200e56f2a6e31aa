// Catalogue edits from the keypad: channel, singer group, language, random-play language.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue_fixture.h"

namespace vocari::catalogue {
namespace {

// A catalogue of two songs with 00001 loaded as the playing song. The first is stereo, male, in
// one language; the second is left channel, 女唱, in another.
struct Playing : CatalogueFixture {
  explicit Playing(std::vector<SongRecord> rows = {Song("00001", "雨", "王大明", "/s/1.mpg", "立體", "男", "國語"),
                                                   Song("00002", "星空", "林雅婷", "/s/2.mpg", "左", "女唱", "台語")})
      : CatalogueFixture(std::move(rows)) {
    Play("00001");
    // Hooked after the first Play, so any call made while loading is not counted.
    cat().channel_order_changed = [this] { ++channel_switches; };
  }
  // The song loads: it was looked up by number, and its channel went to TxtSongKey4.
  void Play(const std::string& code) {
    // The lookup by number fills the current record, then the song is marked as playing. The
    // status line and its hide timer are reset, so each test starts with nothing shown.
    cat().TxtSongCode = code;
    cat().CmdSearchKey_Click();
    f().CurrentSongCode = code;
    f().CurrentSongName = f().TxtSongKey2;
    f().Timer2keycode.set_Enabled(false);
    f().LblTitle.set_Visible(false);
    f().LblTitle.set_Caption("");
  }
  const SongRecord& row(std::size_t i) { return store().rows()[i]; }
  // KeyValue is preset to "?" and replaced by the read; later tests expect an empty result when
  // the key was never written.
  std::string ini_value(const char* section, const char* key) {
    f().deffile.KeySection = section;
    f().deffile.KeyKey = key;
    f().deffile.KeyValue = "?";
    f().deffile.ReadSetting();
    return f().deffile.KeyValue;
  }
  int channel_switches = 0;
};

TEST(ChangeSongMDB, StereoBecomesLeftThenRightAndThePlayingSongFollows) {
  Playing p;
  p.cat().ChangeSongMDB();
  EXPECT_EQ(p.row(0).channel, "左");
  EXPECT_EQ(p.f().TxtSongKey4, "左");
  EXPECT_EQ(p.f().LblTitle.text(), "雨 改左聲道");
  EXPECT_TRUE(p.f().LblTitle.Visible());
  EXPECT_TRUE(p.f().Timer2keycode.Enabled());
  // The channel order slider follows the new channel: 1 for left here, 2 for right below.
  EXPECT_EQ(p.f().sldChannelOrder.Value, 1);
  EXPECT_EQ(p.channel_switches, 1);

  p.cat().ChangeSongMDB();
  EXPECT_EQ(p.row(0).channel, "右");
  EXPECT_EQ(p.f().LblTitle.text(), "雨 改右聲道");
  EXPECT_EQ(p.f().sldChannelOrder.Value, 2);
  EXPECT_EQ(p.channel_switches, 2);
  EXPECT_EQ(p.row(1).channel, "左") << "only the playing song's row changes";
}

TEST(ChangeSongMDB, AnUnknownChannelIsLeftAlone) {
  // An empty channel is neither stereo, left nor right, so no write happens and nothing is
  // announced.
  Playing p({Song("00001", "雨", "王大明", "/s/1.mpg", "")});
  p.cat().ChangeSongMDB();
  EXPECT_EQ(p.store().writes, 0u);
  EXPECT_EQ(p.row(0).channel, "");
  EXPECT_EQ(p.f().LblTitle.text(), "");
  EXPECT_EQ(p.channel_switches, 0);
}

TEST(ChangeSongSex, StepsThroughTheGroupsAndSkipsTheOneTheSongHas) {
  Playing p;
  // 男: 女唱, then 男唱, then 合唱, then 團體, then around again from 女唱.
  const std::vector<std::pair<std::string, std::string>> steps = {{"女唱", "雨 改女唱"},
                                                                  {"男唱", "雨 改男唱"},
                                                                  {"合唱", "雨 改合唱"},
                                                                  {"團體", "雨 改團體"},
                                                                  {"女唱", "雨 改女唱"}};
  for (const auto& [stored, message] : steps) {
    p.cat().ChangeSongSex();
    EXPECT_EQ(p.row(0).sex, stored);
    EXPECT_EQ(p.f().LblTitle.text(), message);
    EXPECT_TRUE(p.f().Timer2keycode.Enabled());
  }
  // Four groups per round: five calls from step 0 leave the step at 1.
  EXPECT_EQ(p.cat().SexStep, 1);
  EXPECT_EQ(p.f().TxtSongKey5, "女唱") << "the current record is the playing song";

  // A 女唱 song at the step whose target is 女唱: nothing is written, the step still counts.
  p.Play("00002");
  p.cat().SexStep = 0;
  const auto writes = p.store().writes;
  p.cat().ChangeSongSex();
  EXPECT_EQ(p.store().writes, writes);
  EXPECT_EQ(p.row(1).sex, "女唱");
  EXPECT_EQ(p.f().TxtSongKey5, "女唱");
  EXPECT_EQ(p.f().LblTitle.text(), "");
  EXPECT_TRUE(p.f().LblTitle.Visible());
  EXPECT_EQ(p.cat().SexStep, 1);
}

TEST(ChangeSongLang, ThreeTimesFromAFreshStart) {
  Playing p;  // 國語
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"台語", "雨 改台語"}, {"國語", "雨 改國語"}, {"日語", "雨 改日語"}};
  for (const auto& [lang, message] : expected) {
    p.cat().ChangeSongLang();
    EXPECT_EQ(p.row(0).lang, lang);
    EXPECT_EQ(p.f().LblTitle.text(), message);
    EXPECT_EQ(p.f().TxtSongKey6, lang);
  }
  // The counter belongs to the edits, not the song: the next song continues at step 3.
  p.Play("00002");
  p.cat().ChangeSongLang();
  EXPECT_EQ(p.row(1).lang, "英語");
  EXPECT_EQ(p.f().LblTitle.text(), "星空 改英語");
  // With the step at 4 after the earlier calls, four more make eight calls in all and bring the
  // step back to 0.
  for (int i = 0; i < 4; ++i) p.cat().ChangeSongLang();
  EXPECT_EQ(p.cat().LangStep, 0) << "wraps after 7";
}

TEST(CatalogueEdits, TheEditedRowIsThePlayingSongEvenWhenAnotherWasLookedUp) {
  Playing p;
  // Another number was typed and queued: the current record shows that song now.
  p.cat().TxtSongCode = "00002";
  p.cat().CmdSearchKey_Click();
  p.cat().ChangeSongSex();  // step 0: 女唱 for the playing 男 song
  EXPECT_EQ(p.row(0).sex, "女唱");
  EXPECT_EQ(p.row(1).sex, "女唱");
  EXPECT_EQ(p.f().TxtSongKey5, "女唱") << "the other song's record is not rewritten";
  // The current record keeps showing the looked-up song.
  EXPECT_EQ(p.f().TxtSongKey1, "00002");
  p.cat().ChangeSongMDB();  // the playing song is stereo: left, whatever the other song's channel
  EXPECT_EQ(p.row(0).channel, "左");
  EXPECT_EQ(p.row(1).channel, "左");
}

TEST(CatalogueEdits, NothingHappensWithoutASongOrACatalogue) {
  const struct {
    const char* name;
    std::vector<SongRecord> rows;
    std::string playing;
  } cases[] = {
      {"nothing loaded", {Song("00001", "雨", "王大明")}, ""},
      {"empty catalogue", {}, "00001"},
  };
  for (const auto& c : cases) {
    Playing p(c.rows);
    p.f().CurrentSongCode = c.playing;
    p.cat().ChangeSongMDB();
    p.cat().ChangeSongSex();
    p.cat().ChangeSongLang();
    p.cat().ChangeRndSong();
    EXPECT_FALSE(p.f().LblTitle.Visible()) << c.name;
    EXPECT_FALSE(p.f().Timer2keycode.Enabled()) << c.name;
    // Each step counter is expected to stay at 0, since no edit ran.
    EXPECT_EQ(p.cat().SexStep + p.cat().LangStep + p.cat().RandomLangStep, 0) << c.name;
    EXPECT_EQ(p.store().writes, 0u) << c.name;
    // No error log file may be created.
    EXPECT_FALSE(std::filesystem::exists(p.f().errors.path())) << c.name;
  }
}

// A write that fails (read-only catalogue, another program holding it, any other error) is
// not announced as done: the status line says it failed, the old value stays on screen and
// in memory, the playing song keeps its channel, and the log names the edit.
TEST(CatalogueEdits, AFailedWriteSaysSoAndKeepsTheOldValue) {
  // Every failure kind is tried with every edit, each on a fresh fixture.
  const struct {
    CatalogueProblem problem;
    const char* why;
  } failures[] = {{CatalogueProblem::ReadOnly, "歌庫唯讀"},
                  {CatalogueProblem::Locked, "歌庫使用中"},
                  {CatalogueProblem::Other, "歌庫錯誤"}};
  const struct {
    const char* procedure;
    // A pointer to member, so one loop body runs each edit.
    void (Catalogue::*edit)();
    const char* message;
  } edits[] = {{"ChangeSongMDB", &Catalogue::ChangeSongMDB, "雨 無法改左聲道 - "},
               {"ChangeSongSex", &Catalogue::ChangeSongSex, "雨 無法改女唱 - "},
               {"ChangeSongLang", &Catalogue::ChangeSongLang, "雨 無法改台語 - "}};
  for (const auto& failure : failures) {
    for (const auto& edit : edits) {
      SCOPED_TRACE(edit.procedure);
      SCOPED_TRACE(failure.why);
      Playing p;
      const SongRecord before = p.row(0);
      const SongRecord shown = p.cat().CurrentRecord();
      const int order = p.f().sldChannelOrder.Value;
      p.store().fail_writes = true;
      p.store().write_problem = failure.problem;
      (p.cat().*edit.edit)();
      EXPECT_EQ(p.f().LblTitle.text(), std::string(edit.message) + failure.why);
      EXPECT_TRUE(p.f().LblTitle.Visible());
      EXPECT_TRUE(p.f().Timer2keycode.Enabled()) << "the message hides itself";
      EXPECT_EQ(p.row(0), before);
      EXPECT_EQ(p.cat().CurrentRecord(), shown) << "TxtSongKey4..6 keep the old value";
      EXPECT_EQ(p.f().sldChannelOrder.Value, order);
      EXPECT_EQ(p.channel_switches, 0);
      // Each log entry line ends in CRLF.
      EXPECT_NE(p.log().find(std::string("程序名稱 - ") + edit.procedure + "\r\n"), std::string::npos) << p.log();
      EXPECT_NE(p.log().find("錯誤代碼 - 3000\r\n"), std::string::npos);

      // Once the catalogue can be written again the same kind of edit goes through.
      p.store().fail_writes = false;
      // The steps are reset so the retry aims at the same target as the failed attempt; the
      // channel edit has no step.
      p.cat().SexStep = 0;
      p.cat().LangStep = 0;
      (p.cat().*edit.edit)();
      EXPECT_NE(p.row(0), before);
      EXPECT_EQ(p.f().LblTitle.text().find("無法"), std::string::npos) << p.f().LblTitle.text();
    }
  }
}

TEST(CatalogueEdits, APlayingSongThatLeftTheCatalogueIsLogged) {
  Playing p;
  // Only the store's row is removed; the form still holds 00001 as the playing code.
  p.store().rows().erase(p.store().rows().begin());  // the playing song left the catalogue
  p.cat().ChangeSongSex();
  EXPECT_NE(p.log().find("程序名稱 - ChangeSongSex\r\n"), std::string::npos) << p.log();
  EXPECT_NE(p.log().find("錯誤代碼 - 3021\r\n"), std::string::npos);
  // The missing row is logged and nothing is written.
  EXPECT_EQ(p.store().writes, 0u);
}

TEST(ChangeRndSong, WritesTheNewLanguageToTheDefinitionFile) {
  Playing p;
  p.f().settings.RandomLanguage = "全部";
  // From 全部 the first step gives 台語, written to the 語言 key under the 隨機播 section of the definition
  // file.
  p.cat().ChangeRndSong();
  EXPECT_EQ(p.f().LblTitle.text(), "隨機播: 改台語");
  EXPECT_EQ(p.f().settings.RandomLanguage, "台語");
  EXPECT_EQ(p.ini_value("隨機播", "語言"), "台語");
  EXPECT_EQ(p.store().writes, 0u) << "the catalogue is not written";

  // Steps 1..7 go through the languages; step 8 (全部) shows its message before the test.
  for (int i = 1; i < 8; ++i) p.cat().ChangeRndSong();
  EXPECT_EQ(p.f().settings.RandomLanguage, "其他");
  p.cat().ChangeRndSong();
  EXPECT_EQ(p.f().LblTitle.text(), "隨機播: 改全部");
  EXPECT_EQ(p.ini_value("隨機播", "語言"), "全部");
  p.cat().ChangeRndSong();
  EXPECT_EQ(p.ini_value("隨機播", "語言"), "最愛");
  // After ten calls the step has wrapped back to 0, and that last step wrote 最愛.
  EXPECT_EQ(p.cat().RandomLangStep, 0);
}

TEST(ChangeRndSong, AnAlreadySetLanguageWritesNothing) {
  Playing p;
  p.f().settings.RandomLanguage = "台語";
  p.cat().ChangeRndSong();
  EXPECT_EQ(p.f().settings.RandomLanguage, "台語");
  EXPECT_EQ(p.ini_value("隨機播", "語言"), "") << "the file was not written";
  // The step still advances when nothing is written.
  EXPECT_EQ(p.cat().RandomLangStep, 1);

  p.f().settings.RandomLanguage = "最愛";
  p.cat().RandomLangStep = 9;
  p.cat().ChangeRndSong();
  EXPECT_EQ(p.f().LblTitle.text(), "隨機播: 改最愛") << "steps 8 and 9 show their message anyway";
  EXPECT_EQ(p.ini_value("隨機播", "語言"), "");
}

TEST(BindCatalogue, StartUpImportsOnceWithProgress) {
  fakes::FormFixture fx(fakes::FormFixture::default_ini(), /*with_catalogue=*/false);
  // A catalogue file in mixed case; its rows come from the fake opener, which reports 1500
  // imported rows.
  fx.install.write("Ktv.Mdb", "read by the opener");
  fx.fake.catalogue.rows = {Song("00001", "雨", "王大明")};
  fx.fake.catalogue.import_rows = 1500;
  std::vector<std::string> progress;
  fx.form->LblTitle.set_Caption("");
  fx.form->Form_Load();
  EXPECT_TRUE(fx.form->KeyReady);
  // The status line shows the import count from the fake, not the number of rows it was given.
  EXPECT_EQ(fx.form->LblTitle.text(), "【歌庫匯入完成】 1500 首");
  EXPECT_EQ(fx.fake.catalogue.asked_folder, fx.install.path());
  EXPECT_TRUE(fx.form->catalogue.Data2HasRows());
  auto* first = fx.fake.catalogue.opened;
  EXPECT_TRUE(fx.form->catalogue.BindCatalogue());
  // A second BindCatalogue reports success and reuses the first store.
  EXPECT_EQ(fx.fake.catalogue.opened, first) << "opened once for the life of the program";
}

TEST(BindCatalogue, AnUnusableCatalogueStopsStartUpWithItsReasonLogged) {
  fakes::FormFixture fx;
  // The fake opener fails with this reason and the wrong-schema kind.
  fx.fake.catalogue.fail_with = "/x/KTV.MDB: no table KTV (the file holds: Orders)";
  fx.fake.catalogue.fail_problem = CatalogueProblem::WrongSchema;
  fx.form->Form_Load();
  EXPECT_TRUE(fx.loop.stop_requested()) << "start-up ends the program";
  ASSERT_EQ(fx.form->boxes.history().size(), 1u);
  EXPECT_EQ(fx.form->boxes.history()[0].title, "注意!!缺少驅動或檔案");
  EXPECT_EQ(fx.form->boxes.history()[0].text,
            "歌庫檔缺少 KTV 資料表或欄位: /x/KTV.MDB: no table KTV (the file holds: Orders) - 請修復或重新建立.")
      << "a catalogue that is there but unusable is not reported as missing";
  EXPECT_EQ(fx.form->boxes.history()[0].answered_by, "auto-close");
  // last_error keeps the opener's reason unchanged.
  EXPECT_EQ(fx.form->catalogue.last_error(), fx.fake.catalogue.fail_with);
  const auto log = fakes::TempFolder::read(fx.form->errors.path());
  EXPECT_NE(log.find("程序名稱 - BindCatalogue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("no table KTV"), std::string::npos) << log;
  // No rows are bound after the failure.
  EXPECT_FALSE(fx.form->catalogue.Data2HasRows());
}

}  // namespace
}  // namespace vocari::catalogue
