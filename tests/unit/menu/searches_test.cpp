// The category searches: what each one lists, in which order, and when it does nothing.
#include "menu_fixture.h"

namespace vocari::menu {
namespace {

// Adds to MenuSongs: three-character titles in Han and Latin, one title repeated under two codes,
// and three songs whose singers share the first six characters 王大明王大明. Those three are also the
// rows that the ㄉ searches below return.
std::vector<catalogue::SongRecord> SearchSongs() {
  auto v = MenuSongs();
  v.push_back(M("10010", "三個字", "國語"));
  v.push_back(M("10011", "一首歌", "國語"));
  v.push_back(M("10012", "Abc", "國語"));
  v.push_back(M("10013", "abc", "國語"));
  v.push_back(M("10014", "大地", "國語", "王大明王大明", "男", "01", "ㄉ"));
  v.push_back(M("10015", "大海", "國語", "王大明王大明二", "男", "0", "ㄉ"));
  v.push_back(M("10016", "王山", "國語", "王大明王大明三", "男", "0", "ㄉ"));
  v.back().num = "03";                        // "03" counts as 3
  v.push_back(M("09999", "一首歌", "國語"));  // the same title as 10011: the lower number first
  return v;
}

// Opens the word-count list of a language and count the way the keys do.
void ListWords(MenuFixture& fx, const std::string& lang, const std::string& count) {
  // The title caption is set too because MDBFind chooses its search from it. The last test shows
  // that a 拼音 caption makes it search by PhonInitial instead.
  fx.m().TxtFindLang = lang;
  fx.f().lblTitleMenu.set_Caption(lang);
  fx.m().TxtFindLang2 = count;
  fx.m().MDBFind();
}

TEST(CategorySearch, WordCountsListTheirSongsInStrokeOrderThenByNumber) {
  struct Case {
    const char* lang;
    const char* count;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      // 一 (1 stroke), 三 (3), 王 (4); Latin after Han, alphabetical with the lower case first;
      // a Num of "03" counts as 3; "多" joins the titles of ten and more characters.
      {"國語", "3", {"09999", "10011", "10010", "10016", "10013", "10012"}},
      {"國語", "03", {"09999", "10011", "10010", "10016", "10013", "10012"}},
      {"國語", "2", {"10014", "10015", "10006"}},
      {"國語", "多", {"10008", "10009", "10007"}},
      {"國語", "12", {"10008", "10007"}},
      {"台語", "5", {"20001"}},
      {"台語", "4", {}},
      {"粵語", "5", {}},
  };
  // Each case gets a fresh fixture. The search must leave TxtFindLang as it was set.
  for (const Case& c : cases) {
    MenuFixture fx(SearchSongs());
    ListWords(fx, c.lang, c.count);
    EXPECT_EQ(fx.list_codes(), c.codes) << c.lang << " " << c.count;
    EXPECT_EQ(fx.m().TxtFindLang, c.lang);
  }
}

TEST(CategorySearch, SingerNamesOfSixCharactersMatchWholeLongerOnTheirFirstSix) {
  struct Case {
    const char* name;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"王大明王大明", {"10014"}},
      {" 王大明王大明 ", {"10014"}},
      {"王大明王大明二", {"10014", "10015", "10016"}},
      {"王大明", {"10003", "10002"}},
      {"無此人", {}},
  };
  for (const Case& c : cases) {
    MenuFixture fx(SearchSongs());
    fx.f().SingerSex = "男";
    fx.f().SingerName = c.name;
    // MDBSex takes the sex and the name from the form fields set just above, not from a picker.
    fx.m().MDBSex();
    EXPECT_EQ(fx.list_codes(), c.codes) << c.name;
  }
  // An empty name runs no search at all, so the menu never opens.
  MenuFixture fx(SearchSongs());
  fx.f().SingerSex = "女";
  fx.f().SingerName = "";
  fx.m().MDBSex();
  EXPECT_EQ(fx.state(), State::Closed) << "no name: no search";
}

TEST(CategorySearch, FavouritesTakeOneToFourAndNinetyNine) {
  struct Case {
    const char* category;
    bool searched;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"1", true, {"10001"}}, {"01", true, {"10001"}}, {"99", true, {"10002"}}, {"", false, {}},
      {"0", false, {}},       {"5", false, {}},        {"98", false, {}},       {"100", false, {}},
  };
  // Each case opens the favourites picker first, because MDBFindLove does nothing while the menu
  // title is hidden. The check after the loop shows this.
  for (const Case& c : cases) {
    MenuFixture fx(SearchSongs());
    fx.keys({"Ctrl+A", "Up", "Up", "Up", "Enter"});  // the favourites picker: titles shown
    fx.m().LoveListCategory = c.category;
    fx.m().MDBFindLove();
    EXPECT_EQ(fx.state(), c.searched ? State::LoveList : State::LovePicker) << c.category;
    EXPECT_EQ(fx.list_codes(), c.codes) << c.category << ": a row holding \"01\" is not listed";
  }
  MenuFixture fx(SearchSongs());
  fx.m().LoveListCategory = "1";
  fx.m().MDBFindLove();
  EXPECT_EQ(fx.state(), State::Closed) << "nothing while the menu title is hidden";
}

TEST(CategorySearch, AnEmptyPhoneticResultAsksForThePickerAgain) {
  MenuFixture fx(SearchSongs());
  fx.keys({"Ctrl+A", "Down", "Down", "Enter"});
  // With 的 after the symbol, the result is the same three rows that the bare ㄉ gives in the last
  // test.
  fx.f().PhonInitial = "ㄉ的";
  fx.m().MDBPhon();
  EXPECT_EQ(fx.state(), State::PhoneticList);
  EXPECT_EQ(fx.list_codes(), (std::vector<std::string>{"10014", "10015", "10016"}));
  fx.press("Esc");
  fx.f().PhonInitial = "ㄈ";
  fx.m().MDBPhon();
  EXPECT_EQ(fx.state(), State::PhoneticPicker);
  EXPECT_TRUE(fx.m().frmPhonSong.Visible());
  // An empty result leaves the selected-song caption hidden.
  EXPECT_FALSE(fx.f().CaptionSongNane(5).Visible());
}

TEST(CategorySearch, AnEmptyCatalogueListsNothingAndAFailingOneIsLogged) {
  MenuFixture fx(std::vector<catalogue::SongRecord>{});
  // With no songs, neither Enter leaves the top menu.
  fx.keys({"Ctrl+A", "Enter", "Enter"});
  EXPECT_EQ(fx.state(), State::TopMenu) << "Enter needs songs in the catalogue";
  ListWords(fx, "國語", "5");
  EXPECT_EQ(fx.f().catalogue.MSFlexGrid1.rows(), 0u);

  MenuFixture bad(SearchSongs());
  // Reads fail only while MDBSex runs; the flag is cleared before the log is checked.
  bad.store().fail_reads = true;
  bad.f().SingerSex = "男";
  bad.f().SingerName = "王大明";
  bad.m().MDBSex();
  bad.store().fail_reads = false;
  // The failure is logged under the name of the search that hit it.
  EXPECT_NE(bad.log().find("MDBSex"), std::string::npos);
}

TEST(CategorySearch, ThePhoneticListIsRebuiltByMDBFindFromTheSymbol) {
  MenuFixture fx(SearchSongs());
  fx.f().lblTitleMenu.set_Caption("拼音");
  fx.f().PhonInitial = "ㄉ";
  fx.m().MDBFind();
  EXPECT_EQ(fx.m().TxtFindLang, "ㄉ");
  EXPECT_EQ(fx.list_codes(), (std::vector<std::string>{"10014", "10015", "10016"}));
}

}  // namespace
}  // namespace vocari::menu
