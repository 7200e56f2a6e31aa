/*
 * Tests the built-in sample data. DemoCatalogue must give unique five-digit codes, valid UTF-8
 * fields and song files under the given base directory. It must also cover every language, group,
 * channel, favourite and note kind the menus offer, in lists long enough to page.
 * SyntheticRowSource must give the same rows for the same seed and different rows for another.
 */
#include "catalogue/sample_catalogues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "catalogue/text.h"

namespace vocari::catalogue {
namespace {

TEST(DemoCatalogue, CoversEveryCategoryTheMenusOffer) {
  const auto rows = DemoCatalogue("/opt/vocari");
  EXPECT_GE(rows.size(), 90u);
  EXPECT_LE(rows.size(), 170u);
  // Every row with a path is a song file the build encodes.
  EXPECT_LE(std::count_if(rows.begin(), rows.end(), [](const SongRecord& r) { return !r.path.empty(); }), 110);

  std::set<std::string> codes, languages, groups, channels, loves, note_kinds;
  std::set<long long> counts;
  std::size_t without_path = 0;
  for (const auto& r : rows) {
    EXPECT_TRUE(codes.insert(r.code).second) << "duplicate code " << r.code;
    EXPECT_EQ(r.code.size(), 5u);
    EXPECT_EQ(r.code.find_first_not_of("0123456789"), std::string::npos) << r.code;
    // Num's leading number must equal the title's length in characters.
    EXPECT_EQ(LeadingNumber(r.num), static_cast<long long>(CharCount(r.title))) << r.title;
    for (std::size_t i = 0; i < kColumnCount; ++i) EXPECT_TRUE(IsValidUtf8(r.field(i)));
    languages.insert(r.lang);
    groups.insert(FirstCharNoBlanks(r.sex));
    channels.insert(r.channel);
    counts.insert(LeadingNumber(r.num));
    if (r.love_song != "0") loves.insert(r.love_song);
    // Paths are built from the given base as /opt/vocari/SONGS/ followed by the code, a dot and an
    // extension.
    if (r.path.empty())
      ++without_path;
    else
      EXPECT_EQ(r.path.rfind("/opt/vocari/SONGS/" + r.code + ".", 0), 0u) << r.path;
    const auto note = r.note;
    // Notes are sorted into kinds by whole-string comparison with the first and last symbol of
    // each range.
    if (note >= "ㄅ" && note <= "ㄩ")
      note_kinds.insert("bopomofo");
    else if (note.size() == 1 && note[0] >= 'A' && note[0] <= 'Z')
      note_kinds.insert("letter");
    else if (note >= "０" && note <= "９")
      note_kinds.insert("digit");
  }
  EXPECT_EQ(languages, (std::set<std::string>{"台語", "國語", "日語", "英語", "粵語", "客語", "童謠", "其他"}));
  EXPECT_EQ(groups, (std::set<std::string>{"男", "女", "合", "團"}));
  EXPECT_EQ(channels, (std::set<std::string>{"左", "右", "立體"}));
  EXPECT_EQ(loves, (std::set<std::string>{"99", "1", "2", "3", "4"}));
  EXPECT_EQ(note_kinds, (std::set<std::string>{"bopomofo", "letter", "digit"}));
  // Titles of every length from 1 to 12 characters must appear.
  for (long long n = 1; n <= 12; ++n) EXPECT_TRUE(counts.count(n)) << "no title of " << n << " characters";
  EXPECT_GE(without_path, 3u);
  EXPECT_TRUE(codes.count("12345"));
}

TEST(DemoCatalogue, GivesThePickersALongSingerListAndManySymbols) {
  std::map<std::string, std::set<std::string>> singers;  // group and surname: singers
  std::set<std::string> bopomofo;
  for (const auto& r : DemoCatalogue("/opt/vocari")) {
    // The key is the group character plus the singer's first character, and it collects each key's
    // distinct singers.
    singers[FirstCharNoBlanks(r.sex) + std::string(FirstChars(r.singer, 1))].insert(r.singer);
    if (r.note >= "ㄅ" && r.note <= "ㄩ") bopomofo.insert(r.note);
  }
  std::size_t most = 0;
  for (const auto& [key, names] : singers) most = std::max(most, names.size());
  EXPECT_GT(most, 52u) << "one surname has more singers than the singer picker's design grid holds";
  EXPECT_GE(bopomofo.size(), 20u);
}

TEST(DemoCatalogue, GivesTheMenusListsOfSeveralLengthsAndPages) {
  const auto rows = DemoCatalogue("/opt/vocari");
  std::map<std::string, std::map<long long, int>> per_language;
  // For each language, titles are counted by their length in characters.
  for (const auto& r : rows) ++per_language[r.lang][LeadingNumber(r.num)];
  for (const auto& [lang, counts] : per_language) EXPECT_GE(counts.size(), 3u) << lang << ": titles of several lengths";
  int longest_list = 0;
  for (const auto& [lang, counts] : per_language)
    for (const auto& [count, n] : counts) longest_list = std::max(longest_list, n);
  EXPECT_GT(longest_list, 30) << "one list scrolls over several pages";
  // Five-character 國語 titles alone must number over 30.
  EXPECT_GT(per_language["國語"][5], 30);
  bool long_titles = false;
  for (const auto& [count, n] : per_language["國語"]) long_titles = long_titles || count > 9;
  EXPECT_TRUE(long_titles);
}

TEST(SyntheticCatalogue, IsRepeatableAndWellFormed) {
  auto read = [](std::uint32_t seed) {
    SyntheticRowSource source(2000, seed);
    std::vector<SongRecord> rows;
    // Next fills row and returns false once the 2000 rows are read.
    SourceRow row;
    while (source.Next(row)) rows.push_back(row.record);
    return rows;
  };
  // Seed 3 read twice must match, and seed 4 must differ.
  const auto a = read(3);
  ASSERT_EQ(a.size(), 2000u);
  EXPECT_EQ(a, read(3));
  EXPECT_NE(a, read(4));
  std::set<std::string> codes;
  for (const auto& r : a) {
    codes.insert(r.code);
    EXPECT_EQ(LeadingNumber(r.num), static_cast<long long>(CharCount(r.title)));
    EXPECT_EQ(CharCount(r.note), 1u);
  }
  // All 2000 codes are distinct.
  EXPECT_EQ(codes.size(), a.size());
}

}  // namespace
}  // namespace vocari::catalogue
