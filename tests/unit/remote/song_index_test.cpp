// The phone remote's song index: what a search finds, in which order, page by page, and the
// browse lists, on a small catalogue keyed with the real stroke-order collation.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

// What a search must find, by brute force: every word a prefix of the number or a piece of
// the folded title or singer; ordered by the title's collation key, then the number.
std::vector<std::string> brute_force(const std::vector<catalogue::SongRecord>& rows, const util::Collator& collator,
                                     const std::string& query) {
  std::vector<std::string> words;
  const std::string folded = SongIndex::fold(query);
  for (std::size_t i = 0; i < folded.size();) {
    const std::size_t end = std::min(folded.find_first_of(" \t", i), folded.size());
    if (end > i) words.push_back(folded.substr(i, end - i));
    i = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> found;  // (key, code)
  for (const auto& r : rows) {
    const std::string title = SongIndex::fold(r.title), singer = SongIndex::fold(r.singer);
    const bool all = !words.empty() && std::all_of(words.begin(), words.end(), [&](const std::string& w) {
      return r.code.rfind(w, 0) == 0 || title.find(w) != std::string::npos || singer.find(w) != std::string::npos;
    });
    if (all) found.emplace_back(collator.SortKey(r.title), r.code);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> codes;
  for (auto& f : found) codes.push_back(f.second);
  return codes;
}

// A random catalogue over a few characters, so that words of every length match often:
// Han, Latin in both cases and full width, digits in titles and numbers, a stray byte.
TEST_F(SongIndexTest, IndexFindsWhatAScanOfEverySongFinds) {
  std::mt19937 rng(19);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // clang-format off
  const std::vector<std::string> pieces = {"愛", "你", "雨", "夜", "的", "雨夜", "a", "A", "b", "N", "ｎ", "Ａ",
                                           "1", "2", "１", " ", "É", "é", "\xE4", "ab", "ｂ"};
  // clang-format on
  const auto text = [&](std::size_t most) {
    std::string t;
    for (std::size_t n = 1 + pick(most); n > 0; --n) t += pieces[pick(pieces.size())];
    return t;
  };
  std::vector<catalogue::SongRecord> rows;
  for (int i = 0; i < 1500; ++i) {
    // Numbers mostly of five digits, some shorter, some with other characters.
    std::string code = std::to_string(10000 + pick(3) * 10000 + pick(2000));
    if (i % 50 == 0) code = std::to_string(pick(100));
    if (i % 97 == 0) code += "a";
    rows.push_back(row(code, text(7), text(3)));
  }
  const SongIndex big(rows, *collator);
  // clang-format off
  std::vector<std::string> queries = {"1", "12", "120", "2", "雨夜", "夜 雨", "a b", "ａ", "\xE4", "\xE4" "a", "1a",
                                      "愛的雨", "雨 雨 ａ a", "é", "É 1", "abab", "N", "0", "\xE4\xBD"};
  // clang-format on
  for (int i = 0; i < 150; ++i) queries.push_back(text(4));
  for (const std::string& q : queries) {
    const std::vector<std::string> expected = brute_force(rows, *collator, q);
    std::vector<std::string> got;
    std::size_t total = 0;
    for (std::size_t page = 0; page <= expected.size() / SongIndex::kPageSize; ++page) {
      const SongPage p = big.search(q, page);
      total = p.total;
      for (const std::string& c : codes(p)) got.push_back(c);
    }
    EXPECT_EQ(total, expected.size()) << q;
    EXPECT_EQ(got, expected) << q;
  }
}

}  // namespace
}  // namespace vocari::remote
