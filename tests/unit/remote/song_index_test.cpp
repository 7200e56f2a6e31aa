// The phone remote's song index: what a search finds, in which order, page by page, and the
// browse lists, on a small catalogue keyed with the real stroke-order collation.
#include <gtest/gtest.h>

#include "remote/song_index.h"
#include "unit/remote/song_rows.h"

namespace vocari::remote {
namespace {

using testing_rows::row;

std::vector<std::string> codes(const SongPage& p) {
  std::vector<std::string> v;
  for (const auto* s : p.songs) v.push_back(s->code);
  return v;
}

struct SongIndexTest : ::testing::Test {
  std::unique_ptr<util::Collator> collator = util::MakeStrokeOrderCollator();
  SongIndex index{
      {row("10003", "Rain Dance", "Anna Lee", "女", "英語", "10"), row("10001", "雨", "王大明", "男", "國語", "1", "1"),
       row("10002", "Rain", "ÉLODIE", "女", "英語", "4", "99"), row("10004", "十年", "陳奕迅", "男", "粵語", "2", "1"),
       row("10005", "一路向前走", "王大明", "男", "國語", "5"),
       row("20001", "ｒａｉｎ夜", "林雅婷", "女唱", "國語", "多")},
      *collator};
};

TEST_F(SongIndexTest, WordsMatchTitleSingerOrNumberInAnyLatinCase) {
  struct Case {
    const char* query;
    std::vector<std::string> expected;  // in title order
  };
  // clang-format off
  const Case cases[] = {
      {"RAIN",        {"10002", "10003", "20001"}},  // ASCII and full-width letters fold
      {"ｒａｉｎ　",  {"10002", "10003", "20001"}},
      {"rain dance",  {"10003"}},                    // every word must match
      {"élodie",      {"10002"}},                    // Latin-1 capitals fold
      {"王大明",      {"10005", "10001"}},           // singer; 一 (1 stroke) before 雨 (8)
      {"1000",        {"10005", "10004", "10001", "10002", "10003"}},  // number prefix; Han before Latin
      {"１０００１",  {"10001"}},                    // full-width digits
      {"0001",        {}},                           // a number matches from its start only
      {"   ",         {}},
      {"secret",      {}},                           // paths are never searched
  };
  // clang-format on
  for (const auto& c : cases) {
    const SongPage p = index.search(c.query, 0);
    EXPECT_EQ(codes(p), c.expected) << c.query;
    EXPECT_EQ(p.total, c.expected.size()) << c.query;
  }
}

TEST_F(SongIndexTest, PagesCutTheOrderedResultsAndCountThemAll) {
  std::vector<catalogue::SongRecord> rows;
  for (int i = 0; i < 45; ++i) rows.push_back(row(std::to_string(30000 + i), "歌" + std::to_string(100 + i), "甲"));
  const SongIndex big(std::move(rows), *collator);
  const SongPage first = big.search("歌", 0), last = big.search("歌", 2), past = big.search("歌", 9);
  EXPECT_EQ(first.total, 45u);
  ASSERT_EQ(first.songs.size(), SongIndex::kPageSize);
  EXPECT_EQ(first.songs[0]->code, "30000");
  ASSERT_EQ(last.songs.size(), 5u);
  EXPECT_EQ(last.songs[4]->code, "30044");
  EXPECT_TRUE(past.songs.empty());
  EXPECT_EQ(past.total, 45u);
}

TEST_F(SongIndexTest, BrowseListsAndGroups) {
  EXPECT_EQ(codes(index.by_language("國語", 1, 0)), (std::vector<std::string>{"10001"}));
  // Ten or more characters, and a count that is not a number, browse as long titles.
  EXPECT_EQ(codes(index.by_language("英語", SongIndex::kLongTitle, 0)), (std::vector<std::string>{"10003"}));
  EXPECT_EQ(codes(index.by_language("國語", SongIndex::kLongTitle, 0)), (std::vector<std::string>{"20001"}));
  EXPECT_EQ(codes(index.by_singer("王大明", 0)), (std::vector<std::string>{"10005", "10001"}));
  EXPECT_EQ(codes(index.by_favourites("1", 0)), (std::vector<std::string>{"10004", "10001"}));
  EXPECT_EQ(index.favourites(), (std::vector<std::string>{"1", "99"}));
  EXPECT_EQ(index.singers("男"), (std::vector<std::string>{"王大明", "陳奕迅"}));  // 4 strokes before 16
  EXPECT_EQ(index.groups().size(), 2u) << "女唱 is group 女";
  EXPECT_EQ(index.languages().size(), 3u);
}

}  // namespace
}  // namespace vocari::remote
