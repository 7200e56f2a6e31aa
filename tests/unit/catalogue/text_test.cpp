#include "catalogue/text.h"

#include <gtest/gtest.h>

#include "catalogue/song_record.h"
#include "util/text_encoding.h"

namespace vocari::catalogue {
namespace {

TEST(CatalogueText, CountsAndCutsCharactersNotBytes) {
  struct Case {
    std::string_view text;
    std::size_t chars;
    std::string_view first4;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"abc", 3, "abc"},
      {"王大明", 3, "王大明"},
      {"安德魯史密斯先生", 8, "安德魯史"},
      {"Michael Ocean", 13, "Mich"},
      {"２０２０的雪", 6, "２０２０"},
      {"😀a😀bc", 5, "😀a😀b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharCount(c.text), c.chars) << c.text;
    EXPECT_EQ(FirstChars(c.text, 4), c.first4) << c.text;
  }
}

TEST(CatalogueText, CapsFieldsAtCharactersNotBytes) {
  const struct {
    std::string text;
    std::size_t max;
    std::string kept;
  } cases[] = {
      {"", 3, ""},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"王大明", 3, "王大明"},      // 9 bytes, 3 characters: nothing cut
      {"王大明先生", 3, "王大明"},  // never cut inside a character
      {"😀a😀bc", 3, "😀a😀"},
      {"ab\xFF\xFE"
       "cd",
       3, "ab\xFF"},  // a stray byte counts as one character
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    const bool cut = CapChars(text, c.max);
    EXPECT_EQ(cut, c.kept.size() != c.text.size()) << c.text;
    EXPECT_EQ(text, c.kept) << c.text;
  }

  SongRecord row;
  row.code = "00001";
  for (int i = 0; i < 100000; ++i) row.title += "歌";
  row.singer = std::string(300, 'x');
  row.path = "/songs/" + std::string(200, 'p');
  EXPECT_EQ(CapFieldLengths(row), "KtvName cut to 255 characters (was 100000); Singer cut to 255 characters (was 300)");
  EXPECT_EQ(CharCount(row.title), kMaxFieldChars);
  EXPECT_EQ(row.title.size(), 3 * kMaxFieldChars);
  EXPECT_EQ(row.singer, std::string(255, 'x'));
  EXPECT_EQ(row.path.size(), 207u) << "a field within the limit is kept";
  EXPECT_EQ(CapFieldLengths(row), "") << "nothing more to cut";
}

// Catalogue text that is not UTF-8: Big5 is decoded, anything else loses only the bad bytes.
TEST(CatalogueText, MadeValidUtf8WhereItEntersTheProgram) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"星空 Star", "星空 Star"},                    // valid UTF-8 stays as it is
      {"\xAC\x50\xAA\xC5", "星空"},                  // Big5
      {"\xA4\x6A\xAE\x61 ABC", "大家 ABC"},          // Big5 with ASCII
      {"ab\xFF\xFF", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},  // neither: each bad byte becomes U+FFFD
      {"\xE6\x98\x9F\xFF", "星\xEF\xBF\xBD"},        // a stray byte after a valid character
      {"ab\xC0", "ab\xEF\xBF\xBD"},                  // a Big5 lead byte without its second byte
  };
  for (const auto& c : cases) {
    const std::string out = text::to_valid_utf8(c.bytes, text::Encoding::Big5);
    EXPECT_EQ(out, c.text) << c.bytes;
    EXPECT_TRUE(text::valid_utf8(out)) << c.bytes;
  }
}

TEST(CatalogueText, BlanksAndFirstCharacter) {
  EXPECT_EQ(TrimBlanks("  王 大明  "), "王 大明");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(FirstCharNoBlanks(" 男唱"), "男");
  EXPECT_EQ(FirstCharNoBlanks("團體"), "團");
  EXPECT_EQ(FirstCharNoBlanks("  "), "");
}

TEST(CatalogueText, LeadingNumberReadsLikeTheDatabase) {
  struct Case {
    std::string_view text;
    long long value;
  };
  const Case cases[] = {{"12", 12},    {" 05", 5}, {"3 ", 3}, {"多", 0}, {"", 0},
                        {"12abc", 12}, {"-4", -4}, {"+7", 7}, {"1.9", 1}};
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  EXPECT_GT(LeadingNumber("99999999999999999999999999"), 0);  // saturates, never wraps
}

TEST(CatalogueText, RecognisesMalformedUtf8) {
  EXPECT_TRUE(IsValidUtf8("國語 English 😀"));
  EXPECT_FALSE(IsValidUtf8("\xA4\xA4\xA4\xE5"));  // Big5 中文
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong '/'
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(IsValidUtf8("abc\xE4\xB8"));       // cut short
}

TEST(CatalogueText, ConvertsBig5) {
  EXPECT_EQ(Big5ToUtf8("\xA4\xA4\xA4\xE5 OK").value_or("?"), "中文 OK");
  EXPECT_EQ(Big5ToUtf8("\xB0\xEA\xBBy").value_or("?"), "國語");
  EXPECT_FALSE(Big5ToUtf8("\xA4").has_value());  // a lead byte without its trail byte
}

}  // namespace
}  // namespace vocari::catalogue
