// The same expectations for the SQLite store and the fake the unit tests rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/fake_catalogue_store.h"
#include "fakes/temp_folder.h"
#include "platform/sqlite/sqlite_catalogue_store.h"

namespace vocari {
namespace {

// Builds a SongRecord with the channel fixed to 左. Path, favourite value and phonetic note take
// defaults unless a test is probing those fields.
SongRecord Row(std::string code, std::string title, std::string singer, std::string sex, std::string lang,
               std::string num, std::string path = "/songs/x.mpg", std::string love = "0", std::string note = "ㄅ") {
  SongRecord r;
  r.code = std::move(code), r.title = std::move(title), r.singer = std::move(singer), r.channel = "左";
  r.sex = std::move(sex), r.lang = std::move(lang), r.num = std::move(num), r.path = std::move(path);
  r.love_song = std::move(love), r.note = std::move(note);
  return r;
}

// Each row exercises a search rule: a blank-padded singer (10002), the 男唱 sex, counts 多, " 2" and
// "2x", an empty and a blank-only path, the favourite value 01 against 1, and a full-width digit
// note.
std::vector<SongRecord> SampleRows() {
  return {
      Row("10001", "B歌", "王大明", "男", "國語", "3"),
      Row("10002", "A歌", " 王大明 ", "男唱", "國語", "3", "", "99", "A"),
      Row("10003", "一首唱給遠方朋友的老情歌", "林雅婷", "女", "國語", "12", "/songs/3.mpg", "1", "ㄧ"),
      Row("10004", "很多字", "林雅婷", "女", "國語", "多", "/songs/4.mpg", "01"),
      Row("10005", "台語歌", "陳建宏", "男", "台語", "3", " ", "", "３"),
      Row("10006", "合唱", "安德魯史密斯先生", "團體", "英語", " 2", "/songs/6.mpg", "2"),
      Row("10007", "合唱二", "安德魯史密斯太太", "團", "英語", "2x"),
      Row("10008", "無名", "   ", "合", "其他", "2"),
      Row("10009", "Don't", "Kate O'Brien", "女", "英語", "5", "/songs/9.mpg", "0", "D"),
  };
}

using StoreFactory = std::function<std::unique_ptr<CatalogueStore>(const fakes::TempFolder&, std::vector<SongRecord>)>;

// Pairs a backend's display name with the factory that fills a fresh store with given rows.
struct Backend {
  const char* name;
  StoreFactory make;
};
// The test framework calls this to print a parameter in failure messages, so a failure names the
// backend instead of dumping bytes.
void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

// Creates a new KTV.db in the test's folder and adds every row in one committed batch, so
// insertion order becomes catalogue order.
std::unique_ptr<CatalogueStore> MakeSqlite(const fakes::TempFolder& dir, std::vector<SongRecord> rows) {
  auto store = sqlite::OpenSqliteCatalogue(dir / "KTV.db", sqlite::OpenMode::Create);
  auto batch = store->BeginBatch(false);
  for (const auto& r : rows) batch->Upsert(r);
  batch->Commit();
  return store;
}

// The fake keeps rows in memory and ignores the folder.
std::unique_ptr<CatalogueStore> MakeFake(const fakes::TempFolder&, std::vector<SongRecord> rows) {
  return std::make_unique<fakes::FakeCatalogueStore>(std::move(rows));
}

// Each test gets a fresh temporary folder and a store from the backend under test, so SQLite and
// the fake are held to identical expectations.
class CatalogueStoreContract : public ::testing::TestWithParam<Backend> {
 protected:
  std::unique_ptr<CatalogueStore> Make(std::vector<SongRecord> rows = SampleRows()) {
    return GetParam().make(dir_, std::move(rows));
  }
  fakes::TempFolder dir_;
};

std::vector<std::string> Codes(const std::vector<SongRecord>& rows) {
  std::vector<std::string> codes;
  for (const auto& r : rows) codes.push_back(r.code);
  return codes;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

using Codes_ = std::vector<std::string>;

TEST_P(CatalogueStoreContract, FindsByExactCodeOnly) {
  auto store = Make();
  const auto found = store->FindByCode("10003");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, SampleRows()[2]);
  // The list covers a prefix, a trailing blank, the LIKE wildcards _ and %, injection text and the
  // empty string. Only the exact code may match.
  for (const char* code : {"1000", "10003 ", "1000_", "1000%", "' OR '1'='1", ""}) {
    EXPECT_FALSE(store->FindByCode(code).has_value()) << code;
  }
}

// Lists come in catalogue order (the order the rows were added), whatever order the codes,
// counts and titles would give: the stroke-order sort breaks its ties by it.
TEST_P(CatalogueStoreContract, ListsKeepCatalogueOrder) {
  auto store = Make({
      Row("30009", "多多多", "甲", "男", "國語", "多"),
      Row("30001", "十二個字", "乙", "女", "國語", "12"),
      Row("30005", "三個字", "丙", "男", "國語", "3"),
      Row("30002", "十個字", "丁", "女", "國語", "10"),
      Row("30003", "又三字", "戊", "男", "國語", "3"),
      Row("30004", "多又多", "己", "男", "國語", "多"),
  });
  // The 多 group matches counts above nine (12 and 10) plus rows whose count is 多. Rows come in
  // insertion order, 30009, 30001, 30002, 30004, not in code order 30001, 30002, 30004, 30009.
  EXPECT_EQ(Codes(store->FindByLanguageLongTitles("國語", "多")), (Codes_{"30009", "30001", "30002", "30004"}));
  EXPECT_EQ(Codes(store->FindByLanguageAndCount("國語", 3)), (Codes_{"30005", "30003"}));
}

// Examples of the rules checked: counts " 2" and "2x" both read as 2, " 王大明 " matches 王大明 once
// trimmed, group 團 matches sex 團體 and 團, and FirstSix makes 安德魯史密斯 match both longer names.
TEST_P(CatalogueStoreContract, CategorySearches) {
  auto store = Make();
  const struct {
    const char* name;
    std::function<std::vector<SongRecord>()> search;
    Codes_ expected;
  } cases[] = {
      {"language and count; 男唱 counts as 男 elsewhere",
       [&] { return store->FindByLanguageAndCount("國語", 3); },
       {"10001", "10002"}},
      {"count read from leading digits", [&] { return store->FindByLanguageAndCount("英語", 2); }, {"10006", "10007"}},
      {"多 group: above nine plus 多 rows",
       [&] { return store->FindByLanguageLongTitles("國語", "多"); },
       {"10003", "10004"}},
      {"numeric long count", [&] { return store->FindByLanguageLongTitles("國語", "12"); }, {"10003"}},
      {"singer, whole name, blanks trimmed",
       [&] { return store->FindBySinger("男", "王大明", SingerMatch::Whole); },
       {"10001", "10002"}},
      {"singer, first six characters",
       [&] { return store->FindBySinger("團", "安德魯史密斯", SingerMatch::FirstSix); },
       {"10006", "10007"}},
      {"singer, whole long name",
       [&] { return store->FindBySinger("團", "安德魯史密斯先生", SingerMatch::Whole); },
       {"10006"}},
      {"singer with a quote", [&] { return store->FindBySinger("女", "Kate O'Brien", SingerMatch::Whole); }, {"10009"}},
      {"wrong group", [&] { return store->FindBySinger("女", "王大明", SingerMatch::Whole); }, {}},
      {"phonetic initial", [&] { return store->FindByNote("ㄅ"); }, {"10001", "10004", "10006", "10007", "10008"}},
      {"full-width digit initial", [&] { return store->FindByNote("３"); }, {"10005"}},
      {"favourites 1 is not 01", [&] { return store->FindByLoveSong("1"); }, {"10003"}},
      {"favourites 99", [&] { return store->FindByLoveSong("99"); }, {"10002"}},
      {"injection text is only text", [&] { return store->FindByLoveSong("' OR '1'='1"); }, {}},
  };
  // The codes are compared in order, so each search must return its matches in catalogue order as
  // well as finding the right rows.
  for (const auto& c : cases) EXPECT_EQ(Codes(c.search()), c.expected) << c.name;
}

TEST_P(CatalogueStoreContract, SingerLists) {
  auto store = Make();
  // The surname is the trimmed first character: a name starting with a blank has none.
  EXPECT_EQ(Sorted(store->ListSurnames("男")), (Codes_{"", "王", "陳"}));
  // The female surnames are K from Kate O'Brien and 林 from 林雅婷. Sorting makes the comparison
  // independent of list order.
  EXPECT_EQ(Sorted(store->ListSurnames("女")), (Codes_{"K", "林"}));
  EXPECT_EQ(Sorted(store->ListSingers("男", "王")), (Codes_{"王大明"}));
  EXPECT_EQ(Sorted(store->ListSingers("團", "安")), (Codes_{"安德魯史密斯先生", "安德魯史密斯太太"}));
  EXPECT_TRUE(store->ListSingers("合", "").empty());  // a blank singer is never listed
}

// CountSongs and SongAt index the same filtered list in catalogue order. Favourites take rows
// whose value is neither 0 nor empty: 10002 (99), 10003 (1), 10004 (01) and 10006 (2). A file
// means a path that is not empty or blank, which drops 10002 and 10005.
TEST_P(CatalogueStoreContract, RandomPlayCandidates) {
  auto store = Make();
  struct Case {
    const char* name;
    SongFilter filter;
    Codes_ expected;
  };
  const Case cases[] = {
      {"all",
       {SongFilter::Kind::All, "", false},
       {"10001", "10002", "10003", "10004", "10005", "10006", "10007", "10008", "10009"}},
      {"all with a file",
       {SongFilter::Kind::All, "", true},
       {"10001", "10003", "10004", "10006", "10007", "10008", "10009"}},
      {"favourites: neither 0 nor empty",
       {SongFilter::Kind::Favourites, "", false},
       {"10002", "10003", "10004", "10006"}},
      {"language", {SongFilter::Kind::Language, "英語", false}, {"10006", "10007", "10009"}},
      {"language with a file", {SongFilter::Kind::Language, "台語", true}, {}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(store->CountSongs(c.filter), static_cast<std::int64_t>(c.expected.size())) << c.name;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const auto song = store->SongAt(c.filter, static_cast<std::int64_t>(i));
      ASSERT_TRUE(song.has_value()) << c.name;
      EXPECT_EQ(song->code, c.expected[i]) << c.name;
    }
    // An index equal to the count, or a negative one, gives no song instead of an error.
    EXPECT_FALSE(store->SongAt(c.filter, static_cast<std::int64_t>(c.expected.size())).has_value()) << c.name;
    EXPECT_FALSE(store->SongAt(c.filter, -1).has_value()) << c.name;
  }
}

// Every field holds its column name plus quotes, a SQL comment, an emoji and LIKE wildcards. This
// shows the store binds all text as plain values for storing, matching and updating.
TEST_P(CatalogueStoreContract, QuotesAndNonAsciiInEveryFieldRoundTrip) {
  SongRecord r;
  for (std::size_t i = 0; i < catalogue::kColumnCount; ++i) {
    r.field(i) = std::string(catalogue::kColumnNames[i]) + " '; DROP TABLE KTV; -- \"引號\" 😀 %_";
  }
  auto store = Make({r});
  EXPECT_EQ(store->FindByCode(r.code), r);
  EXPECT_EQ(Codes(store->FindByNote(r.note)), Codes_{r.code});
  EXPECT_EQ(Codes(store->FindByLoveSong(r.love_song)), Codes_{r.code});
  EXPECT_EQ(Codes(store->FindBySinger("S", r.singer, SingerMatch::Whole)), Codes_{r.code});
  EXPECT_TRUE(store->UpdateField(r.code, EditableField::Lang, "O'Neil \"國語\""));
  EXPECT_EQ(store->FindByCode(r.code)->lang, "O'Neil \"國語\"");
  // A row count of 1 afterwards shows the DROP TABLE text was stored and never run.
  EXPECT_EQ(store->RowCount(), 1);
}

TEST_P(CatalogueStoreContract, UpdatesOneFieldOfOneRow) {
  auto store = Make();
  EXPECT_TRUE(store->UpdateField("10001", EditableField::KtvChannel, "右"));
  EXPECT_TRUE(store->UpdateField("10001", EditableField::Sex, "女唱"));
  EXPECT_TRUE(store->UpdateField("10001", EditableField::LoveSong, "3"));
  // An unknown code returns false instead of throwing.
  EXPECT_FALSE(store->UpdateField("99999", EditableField::Lang, "台語"));
  auto expected = SampleRows();
  expected[0].channel = "右", expected[0].sex = "女唱", expected[0].love_song = "3";
  std::vector<SongRecord> all;
  store->ForEachRow([&](const SongRecord& row) { all.push_back(row); });
  // Comparing every row, in order, shows that only the three edited fields of 10001 changed and no
  // row moved.
  EXPECT_EQ(all, expected);
}

TEST_P(CatalogueStoreContract, BatchReplacesInPlaceAndRollsBackUnlessCommitted) {
  auto store = Make();
  EXPECT_TRUE(store->HasRows());
  {
    // This replace_all batch is destroyed without Commit. The following check of 9 rows shows that
    // neither the clearing nor the upsert took effect.
    auto batch = store->BeginBatch(true);
    batch->Upsert(Row("1", "x", "y", "男", "國語", "1"));
    // not committed
  }
  EXPECT_EQ(store->RowCount(), 9);
  {
    auto changed = SampleRows()[1];
    changed.title = "changed";
    auto batch = store->BeginBatch(false);
    batch->Upsert(changed);
    batch->Upsert(Row("20000", "new", "y", "男", "國語", "3"));
    batch->Commit();
  }
  // The replaced 10002 keeps its second place, and the new 20000 is appended after the existing
  // rows.
  EXPECT_EQ(Codes(store->FindByLanguageAndCount("國語", 3)), (Codes_{"10001", "10002", "20000"}));
  EXPECT_EQ(store->FindByCode("10002")->title, "changed");
  {
    // Committing a replace_all batch with no rows empties the store.
    auto batch = store->BeginBatch(true);
    batch->Commit();
  }
  EXPECT_FALSE(store->HasRows());
  EXPECT_EQ(store->RowCount(), 0);
}

// The third argument names each instance after its backend, giving suffixes such as Sqlite and
// Fake, which must be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Backends, CatalogueStoreContract,
                         ::testing::Values(Backend{"Sqlite", MakeSqlite}, Backend{"Fake", MakeFake}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vocari
