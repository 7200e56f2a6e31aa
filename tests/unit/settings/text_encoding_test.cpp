/*
 * Tests the encoding helpers. detect chooses an encoding from a byte-order mark, then from UTF-8
 * validity, then from the caller's candidate list. to_utf8 and from_utf8 convert text and give
 * nullopt on broken or unrepresentable input. The remaining helpers count, take and drop UTF-8
 * characters, or cut text to a byte budget in another encoding.
 */
#include "util/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace vocari::text {
namespace {

using namespace std::string_literals;

const std::string kZhongWenBig5 = "\xA4\xA4\xA4\xE5";  // 中文 in code page 950
const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";   // 中文 in code page 936

TEST(TextEncoding, DetectPrefersBomsThenUtf8ThenTheFirstCleanCandidate) {
  // A byte-order mark decides before validity or candidates are considered, even though Big5 is
  // offered.
  EXPECT_EQ(detect("\xEF\xBB\xBF"
                   "abc",
                   {Encoding::Big5}),
            Encoding::Utf8Bom);
  EXPECT_EQ(detect("\xFF\xFE"
                   "a\0"s,
                   {Encoding::Big5}),
            Encoding::Utf16LeBom);
  EXPECT_EQ(detect("\xFE\xFF"
                   "\0a"s,
                   {Encoding::Big5}),
            Encoding::Utf16BeBom);
  EXPECT_EQ(detect("中文 abc", {Encoding::Big5}), Encoding::Utf8);
  // Plain ASCII is valid UTF-8, so it is reported as Utf8 even when only Big5 is offered.
  EXPECT_EQ(detect("plain", {Encoding::Big5}), Encoding::Utf8);
  EXPECT_EQ(detect(kZhongWenBig5, {Encoding::Big5}), Encoding::Big5);
  // 中文 in GBK happens to be valid Big5 too: the first clean candidate wins. 丂 (81 40) is no Big5.
  EXPECT_EQ(detect(kZhongWenGbk, {Encoding::Big5, Encoding::Gbk}), Encoding::Big5);
  EXPECT_EQ(detect(kZhongWenGbk + "\x81\x40", {Encoding::Big5, Encoding::Gbk}), Encoding::Gbk);
  EXPECT_EQ(detect("\xA4", {Encoding::Big5}), Encoding::Big5);  // nothing clean: first candidate
  // With no candidates, text that is not UTF-8 falls back to Latin1, which maps every byte to a
  // character.
  EXPECT_EQ(detect("\xA4", {}), Encoding::Latin1);
}

TEST(TextEncoding, ToUtf8DecodesAndRejectsBrokenInput) {
  EXPECT_EQ(to_utf8(kZhongWenBig5, Encoding::Big5), "中文");
  EXPECT_EQ(to_utf8(kZhongWenGbk, Encoding::Gbk), "中文");
  EXPECT_EQ(to_utf8("\xFF\xFE\x2D\x4E"s, Encoding::Utf16LeBom), "中");
  EXPECT_EQ(to_utf8("\xFE\xFF\x4E\x2D"s, Encoding::Utf16BeBom), "中");
  EXPECT_EQ(to_utf8("\xEF\xBB\xBF"
                    "a",
                    Encoding::Utf8Bom),
            "a");
  EXPECT_EQ(to_utf8("Caf\xE9", Encoding::Latin1), "Café");
  // A NUL passes through decoding unchanged.
  EXPECT_EQ(to_utf8("a\0b"s, Encoding::Big5), "a\0b"s);
  EXPECT_EQ(to_utf8("\xA4", Encoding::Big5), std::nullopt);             // cut character
  EXPECT_EQ(to_utf8("\xC0\xAF", Encoding::Utf8), std::nullopt);         // overlong '/'
  EXPECT_EQ(to_utf8("\x00\xD8"s, Encoding::Utf16LeBom), std::nullopt);  // lone surrogate
}

TEST(TextEncoding, FromUtf8FailsForMissingCharacters) {
  EXPECT_EQ(from_utf8("中文", Encoding::Big5), kZhongWenBig5);
  EXPECT_EQ(from_utf8("中文", Encoding::Gbk), kZhongWenGbk);
  EXPECT_EQ(from_utf8("a", Encoding::Utf8Bom),
            "\xEF\xBB\xBF"
            "a");
  EXPECT_EQ(from_utf8("😀", Encoding::Big5), std::nullopt);
  EXPECT_EQ(from_utf8("€", Encoding::Latin1), std::nullopt);
  EXPECT_EQ(from_utf8("\xFF", Encoding::Utf8), std::nullopt);
  // Each encoding must round-trip the same text, which mixes ASCII, CJK and a tab, through
  // from_utf8 and back.
  for (const Encoding e :
       {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Big5, Encoding::Gbk, Encoding::Utf16LeBom, Encoding::Utf16BeBom}) {
    const auto bytes = from_utf8("Vocari 中文 a\tb", e);
    ASSERT_TRUE(bytes) << static_cast<int>(e);
    EXPECT_EQ(to_utf8(*bytes, e), "Vocari 中文 a\tb") << static_cast<int>(e);
  }
  // Long input: the converter grows its output buffer.
  std::string long_text;
  // 5000 pairs make 20000 bytes of UTF-8 and as many of UTF-16.
  for (int i = 0; i < 5000; ++i) long_text += "中a";
  EXPECT_EQ(to_utf8(*from_utf8(long_text, Encoding::Utf16LeBom), Encoding::Utf16LeBom), long_text);
}

// The cases sit on UTF-8's edges: the highest code point and one above it, a surrogate, overlong
// forms, a cut sequence, a stray continuation byte and a byte that never starts a sequence.
TEST(TextEncoding, ValidUtf8IsStrict) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"中文", true},
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xED\xA0\x80", false},      // surrogate
      {"\xE0\x80\xAF", false},      // overlong
      {"\xC1\xBF", false},          // overlong
      {"\xE4\xB8", false},          // cut
      {"\x80", false},              // stray continuation
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, CharacterHelpersCountCharactersNotBytes) {
  EXPECT_EQ(count_chars("中文ab"), 4u);
  EXPECT_EQ(count_chars(""), 0u);
  EXPECT_EQ(count_chars("a\xFF"
                        "b"),
            3u);  // a stray byte is one character
  EXPECT_EQ(take_chars("中文ab", 1), "中");
  EXPECT_EQ(take_chars("中文ab", 3), "中文a");
  // Asking for more characters than there are gives take_chars the whole text and drop_chars an
  // empty one.
  EXPECT_EQ(take_chars("中文ab", 10), "中文ab");
  EXPECT_EQ(drop_chars("中文ab", 1), "文ab");
  EXPECT_EQ(drop_chars("中文ab", 4), "");
  EXPECT_EQ(drop_chars("中文ab", 9), "");
}

TEST(TextEncoding, TakeEncodedBytesCutsAtACharacterBoundary) {
  // Big5 中文字 is 6 bytes, so a budget of 5 keeps 中文 (4 bytes) because 字 would make 6. In UTF-8 each
  // character is 3 bytes, so 5 keeps only 中. "a中文" with a budget of 4 keeps a and 中, 3 bytes.
  EXPECT_EQ(take_encoded_bytes("中文字", Encoding::Big5, 5), "中文");
  EXPECT_EQ(take_encoded_bytes("中文字", Encoding::Big5, 6), "中文字");
  EXPECT_EQ(take_encoded_bytes("a中文", Encoding::Big5, 4), "a中");
  EXPECT_EQ(take_encoded_bytes("中文字", Encoding::Utf8, 5), "中");
  EXPECT_EQ(take_encoded_bytes("中文字", Encoding::Utf8, 6), "中文");
  EXPECT_EQ(take_encoded_bytes("abc", Encoding::Utf8, 0), "");
  // Text the target encoding lacks, or input that is not UTF-8, gives nullopt whatever the budget.
  EXPECT_EQ(take_encoded_bytes("😀", Encoding::Big5, 10), std::nullopt);
  EXPECT_EQ(take_encoded_bytes("\xFF", Encoding::Utf8, 10), std::nullopt);
}

}  // namespace
}  // namespace vocari::text
