// Fields a scan derives from titles and folder names.
#include "catalogue/scan/song_fields.h"

#include <gtest/gtest.h>

#include "catalogue/scan/zhuyin.h"

namespace vocari::catalogue::scan {
namespace {

// Each case holds a title, the num expected from it and the note expected from it.
struct TitleCase {
  const char* title;
  const char* num;
  const char* note;
};

TEST(TitleFields, NumAndPhoneticInitialOfRealTitles) {
  // Read from the table: num is the character count, 多 from ten on, and "0" for an empty title.
  // The note is a Zhuyin symbol for a leading Han character, a capital letter for Latin or kana
  // with accents dropped (ÉTÉ gives E), and a full-width digit for digits. Brackets and a leading
  // "(Live)" are skipped, and 無 is used when nothing is readable, as for Hangul, an empty title or
  // "...".
  const TitleCase cases[] = {
      // Chinese: the first symbol of the first character's Mandarin reading.
      // clang-format off
      {"月亮代表我的心", "7", "ㄩ"}, {"甜蜜蜜", "3", "ㄊ"},       {"小幸運", "3", "ㄒ"},
      {"愛情釀的酒", "5", "ㄞ"},     {"朋友", "2", "ㄆ"},         {"我只在乎你", "5", "ㄨ"},
      {"安靜", "2", "ㄢ"},           {"二十年", "3", "ㄦ"},       {"雨夜花", "3", "ㄩ"},
      {"追追追", "3", "ㄓ"},         {"吹吧", "2", "ㄔ"},         {"傷心酒店", "4", "ㄕ"},
      {"日不落", "3", "ㄖ"},         {"最後一夜", "4", "ㄗ"},     {"從前從前", "4", "ㄘ"},
      {"四季紅", "3", "ㄙ"},         {"一剪梅", "3", "ㄧ"},       {"歐若拉", "3", "ㄡ"},
      {"阿里山的姑娘", "6", "ㄚ"},   {"擁抱", "2", "ㄩ"},         {"恩情", "2", "ㄣ"},
      {"鵝鑾鼻", "3", "ㄜ"},         {"熬夜", "2", "ㄠ"},         {"昂首", "2", "ㄤ"},
      {"家後", "2", "ㄐ"},           {"去大阪", "3", "ㄑ"},       {"港都夜雨", "4", "ㄍ"},
      {"快樂天堂", "4", "ㄎ"},       {"海波浪", "3", "ㄏ"},       {"福氣啦", "3", "ㄈ"},
      {"等一個人咖啡", "6", "ㄉ"},   {"你是我的眼", "5", "ㄋ"},   {"綠島小夜曲", "5", "ㄌ"},
      {"明天會更好", "5", "ㄇ"},     {"不了情", "3", "ㄅ"},
      {"乾杯", "2", "ㄍ"},  // Unihan: qián in the mainland, gān in Taiwan; the Taiwan reading
      {"《青花瓷》", "5", "ㄑ"},     // brackets do not start the reading
      {"ㄅㄆㄇ", "3", "ㄅ"},
      // Ten characters and more count as "多".
      {"讓我們一起唱到天亮吧", "多", "ㄖ"}, {"2002年的第一場雪", "多", "２"},
      // Japanese: kana by romanisation, a leading kanji by its Mandarin reading.
      {"さくら", "3", "S"},          {"ヒロイン", "4", "H"},      {"北国の春", "4", "ㄅ"},
      {"つぐない", "4", "T"},
      // English and digits.
      {"Yesterday Once More", "多", "Y"}, {"my way", "6", "M"}, {"(Live) Hotel California", "多", "L"},
      {"ÉTÉ", "3", "E"},             {"１９９０", "4", "１"},     {"9420", "4", "９"},
      // Nothing readable.
      {"사랑해요", "4", "無"},       {"", "0", "無"},             {"...", "3", "無"},
      // clang-format on
  };
  // Both functions are checked on every title, and the title is printed on a failure.
  for (const auto& c : cases) {
    EXPECT_EQ(TitleNum(c.title), c.num) << c.title;
    EXPECT_EQ(PhoneticInitial(c.title), c.note) << c.title;
  }
}

// The function returns an index into kZhuyinSymbols, or -1. Syllables written with y or w map to
// their vowel symbol, as yong gives ㄩ and wǔ gives ㄨ. Syllables with no initial map to their
// final, as ēn gives ㄣ and ng gives ㄣ too.
TEST(TitleFields, PinyinSyllablesToZhuyinInitials) {
  const std::pair<const char*, const char*> cases[] = {
      {"hàn", "ㄏ"}, {"zhōng", "ㄓ"}, {"lǜ", "ㄌ"}, {"yuè", "ㄩ"}, {"yong", "ㄩ"}, {"yī", "ㄧ"},
      {"wǔ", "ㄨ"},  {"ēn", "ㄣ"},    {"èr", "ㄦ"}, {"ēi", "ㄟ"},  {"ê̄", "ㄝ"},    {"ài", "ㄞ"},
      {"ng", "ㄣ"},  {"ǒu", "ㄡ"},    {"ō", "ㄛ"},  {"éng", "ㄥ"}, {"qū", "ㄑ"},
  };
  for (const auto& [pinyin, symbol] : cases) {
    const int index = ZhuyinInitialOfPinyin(pinyin);
    // The index is asserted non-negative before it is used to index the array.
    ASSERT_GE(index, 0) << pinyin;
    EXPECT_EQ(kZhuyinSymbols[static_cast<std::size_t>(index)], symbol) << pinyin;
  }
  // Both an empty syllable and an unknown one give -1.
  EXPECT_EQ(ZhuyinInitialOfPinyin(""), -1);
  EXPECT_EQ(ZhuyinInitialOfPinyin("vx"), -1);
}

// A character without a reading yields an empty string and is skipped. Any non-empty result must
// be one of kZhuyinSymbols.
TEST(TitleFields, EveryInitialIsOneOfThePickersSymbols) {
  // The reading table holds only the picker's 37 symbols: spot-check across the blocks.
  for (const char32_t c : {U'一', U'龜', U'㐀', U'𠀀', U'丐', U'乂'}) {
    const auto symbol = MandarinInitial(c);
    if (symbol.empty()) continue;
    EXPECT_NE(std::find(kZhuyinSymbols.begin(), kZhuyinSymbols.end(), symbol), kZhuyinSymbols.end());
  }
  // A Latin letter has no Mandarin initial.
  EXPECT_EQ(MandarinInitial(U'a'), "");
}

// Han gives 國語, even mixed with Latin as in "OK 啦". Kana, with or without kanji, gives 日語, and
// Latin, full-width included, gives 英語. Hangul, digits and an empty title give 其他.
TEST(TitleFields, LanguageByScript) {
  const std::pair<const char*, const char*> cases[] = {
      {"月亮代表我的心", "國語"}, {"北国の春", "日語"}, {"さくら", "日語"}, {"Let It Be", "英語"}, {"OK 啦", "國語"},
      {"사랑해요", "其他"},       {"1234", "其他"},     {"", "其他"},       {"ＡＢＣ", "英語"},
  };
  for (const auto& [title, lang] : cases) EXPECT_EQ(LanguageOfScript(title), lang) << title;
}

// Each of the three parsers returns an optional, and value_or("") turns "none" into the table's
// empty string.
TEST(FolderNames, LanguagesGroupsAndChannels) {
  struct Case {
    const char* name;
    const char* lang;  // "" for none
    const char* group;
    // The table expects "" for the channel of every name except 右聲道.
    const char* channel;
  };
  // "男人的歌" has no group while "男" alone does, so a single character inside a longer word is not
  // enough. The full-width "ＭＡＬＥ" matches like "male".
  const Case cases[] = {
      {"國語", "國語", "", ""},
      {"華語男歌手", "國語", "男", ""},
      {"Mandarin Male", "國語", "男", ""},
      {"台語-女歌手", "台語", "女", ""},
      {"臺語 女星", "台語", "女", ""},
      {"男女對唱", "", "合唱", ""},
      {"duets", "", "合唱", ""},
      {"樂團", "", "團體", ""},
      {"團", "", "團體", ""},
      {"female", "", "女", ""},
      {"男", "", "男", ""},
      {"男人的歌", "", "", ""},
      {"Japanese", "日語", "", ""},
      {"J-Pop", "日語", "", ""},
      {"粵語金曲", "粵語", "", ""},
      {"客家歌", "客語", "", ""},
      {"兒歌", "童謠", "", ""},
      {"Others", "其他", "", ""},
      {"英文歌 (Band)", "英語", "團體", ""},
      {"右聲道", "", "", "右"},
      {"Music", "", "", ""},
      {"ＭＡＬＥ", "", "男", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LanguageOfName(c.name).value_or(""), c.lang) << c.name;
    EXPECT_EQ(GroupOfName(c.name).value_or(""), c.group) << c.name;
    EXPECT_EQ(ChannelOfName(c.name).value_or(""), c.channel) << c.name;
  }
}

// CapChars returns true when it cut. Three hundred 愛 become 255 characters of 3 UTF-8 bytes each,
// 765 bytes in all.
TEST(TitleFields, TextIsCutByCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "愛";
  EXPECT_TRUE(catalogue::CapChars(text, 255));
  EXPECT_EQ(text.size(), 255u * 3);
  std::string short_text = "短";
  EXPECT_FALSE(catalogue::CapChars(short_text, 255));
  EXPECT_EQ(short_text, "短");
}

}  // namespace
}  // namespace vocari::catalogue::scan
