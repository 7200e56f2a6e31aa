#include "catalogue/text.h"

#include <gtest/gtest.h>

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
  const Case cases[] = {{"12", 12}, {" 05", 5}, {"3 ", 3}, {"多", 0}, {"", 0}, {"12abc", 12}, {"-4", -4},
                        {"+7", 7},  {"1.9", 1}};
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
  EXPECT_GT(LeadingNumber("99999999999999999999999999"), 0);  // saturates, never wraps
}

TEST(CatalogueText, RecognisesMalformedUtf8) {
  EXPECT_TRUE(IsValidUtf8("國語 English 😀"));
  EXPECT_FALSE(IsValidUtf8("\xA4\xA4\xA4\xE5"));     // Big5 中文
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));             // overlong '/'
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));         // surrogate
  EXPECT_FALSE(IsValidUtf8("abc\xE4\xB8"));          // cut short
}

TEST(CatalogueText, ConvertsBig5) {
  EXPECT_EQ(Big5ToUtf8("\xA4\xA4\xA4\xE5 OK").value_or("?"), "中文 OK");
  EXPECT_EQ(Big5ToUtf8("\xB0\xEA\xBBy").value_or("?"), "國語");
  EXPECT_FALSE(Big5ToUtf8("\xA4").has_value());  // a lead byte without its trail byte
}

}  // namespace
}  // namespace vocari::catalogue
