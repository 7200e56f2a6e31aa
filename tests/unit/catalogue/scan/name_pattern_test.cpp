// Titles and singers from file names and tags.
#include "catalogue/scan/name_pattern.h"

#include <gtest/gtest.h>

#include "catalogue/scan/scanner.h"

namespace vocari::catalogue::scan {
namespace {

// Puts the given patterns ahead of DefaultPatterns, so they are tried first, as the cases after
// the --pattern comment expect.
std::vector<NamePattern> With(std::initializer_list<const char*> extra) {
  std::vector<NamePattern> patterns;
  for (const char* p : extra) patterns.emplace_back(p);
  for (auto& p : DefaultPatterns()) patterns.push_back(std::move(p));
  return patterns;
}

TEST(NamePatterns, FieldsFromNames) {
  struct Case {
    const char* path;
    const char* code;
    const char* singer;
    const char* title;
    const char* lang;
    const char* group;
  };
  // A short code is padded to five digits. After the singer only the first separator splits, so
  // 123-A-B-C keeps B-C as the title. Without a code a name splits into singer and title, a single
  // part is the title, and surrounding blanks are trimmed.
  const Case cases[] = {
      {"/s/12345-王菲-紅豆.mpg", "12345", "王菲", "紅豆", "", ""},
      {"/s/00012－王菲－紅豆.mpg", "00012", "王菲", "紅豆", "", ""},  // full-width separators
      {"/s/123-A-B-C.mpg", "00123", "A", "B-C", "", ""},
      {"/s/王菲 - 紅豆.mp3", "", "王菲", "紅豆", "", ""},
      {"/s/王菲－紅豆.mp3", "", "王菲", "紅豆", "", ""},
      {"/s/王菲　－　紅豆.mp3", "", "王菲", "紅豆", "", ""},  // ideographic spaces
      {"/s/紅豆.avi", "", "", "紅豆", "", ""},
      {"/s/Hey Jude.mp3", "", "", "Hey Jude", "", ""},
      {"/s/  月亮代表我的心 .mpg", "", "", "月亮代表我的心", "", ""},
      {"/s/12340.mpg", "12340", "", "12340", "", ""},  // named by song number
      // --pattern ones come first.
      {"/x/國語/周杰倫/晴天.mpg", "", "周杰倫", "晴天", "國語", ""},
      {"/s/小酒窩(合唱).mpg", "", "", "小酒窩", "", "合唱"},
      {"/s/小酒窩（對唱）.mpg", "", "", "小酒窩", "", "合唱"},
  };
  const auto patterns = With({"{lang}/{singer}/{title}", "{title}({group})"});
  for (const auto& c : cases) {
    const auto parsed = ParseFileName(c.path, patterns);
    // fields is empty when a name cannot be parsed, and problem then says why.
    ASSERT_TRUE(parsed.fields) << c.path << ": " << parsed.problem;
    EXPECT_EQ(parsed.fields->code, c.code) << c.path;
    EXPECT_EQ(parsed.fields->singer, c.singer) << c.path;
    EXPECT_EQ(parsed.fields->title, c.title) << c.path;
    EXPECT_EQ(parsed.fields->lang, c.lang) << c.path;
    EXPECT_EQ(parsed.fields->group, c.group) << c.path;
  }
}

TEST(NamePatterns, NamesWithoutATitleSayWhy) {
  const auto patterns = DefaultPatterns();
  // Six digits, two digit groups, or separators with a blank all leave no title.
  EXPECT_EQ(ParseFileName("/s/123456.mpg", patterns).problem, "the name holds no title, only digits or separators");
  EXPECT_EQ(ParseFileName("/s/12-34.mpg", patterns).problem, "the name holds no title, only digits or separators");
  EXPECT_EQ(ParseFileName("/s/--- .mpg", patterns).problem, "the name holds no title, only digits or separators");
  // A name holding a byte that is not valid UTF-8 gives no fields and a problem naming the
  // encoding.
  const auto latin1 = ParseFileName(std::string("/s/caf\xE9.mp3"), patterns);
  EXPECT_FALSE(latin1.fields);
  EXPECT_NE(latin1.problem.find("not UTF-8"), std::string::npos);
}

TEST(NamePatterns, BadPatternsAreRefusedWithTheReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"{foo}-{title}", "unknown placeholder {foo}"},
      {"{singer}", "no {title}"},
      {"{title", "unclosed {"},
      {"{singer}{title}", "separator"},
  };
  // Each bad pattern must throw BadPattern from the constructor, with the listed reason in its
  // message. Two placeholders with nothing between them are refused.
  for (const auto& [pattern, reason] : cases) {
    try {
      NamePattern p(pattern);
      ADD_FAILURE() << pattern << " was accepted";
    } catch (const BadPattern& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

TEST(NamePatterns, TagsComeBeforeTheName) {
  struct Case {
    const char* path;
    std::optional<MediaTags> tags;
    const char* title;  // "" when the file is left out
    const char* singer;
  };
  // A non-empty tag field wins over the name, and an empty one falls back to it. A numbered file
  // takes its title from the tag and has no singer.
  const Case cases[] = {
      {"/s/王菲 - 紅豆.mp3", MediaTags{"Red Beans", "Faye Wong"}, "Red Beans", "Faye Wong"},
      {"/s/王菲 - 紅豆.mp3", MediaTags{"Red Beans", ""}, "Red Beans", "王菲"},
      {"/s/王菲 - 紅豆.mp3", MediaTags{"", "Faye Wong"}, "紅豆", "Faye Wong"},
      {"/s/王菲 - 紅豆.mp3", std::nullopt, "紅豆", "王菲"},
      {"/s/12345.mp3", MediaTags{"紅豆", ""}, "紅豆", ""},
      {"/s/12345.mp3", std::nullopt, "12345", ""},
      {"/s/123456.mp3", std::nullopt, "", ""},
  };
  const auto patterns = DefaultPatterns();
  const std::unordered_map<std::string, std::string> singers;
  const DeriveContext context{&patterns, &singers};
  for (const auto& c : cases) {
    const auto song = DeriveSong(c.path, c.tags, context);
    EXPECT_EQ(song.row.title, c.title) << c.path;
    // An empty expected title marks a file that is left out, and such a file must come with a
    // problem.
    if (*c.title == 0) {
      EXPECT_FALSE(song.problem.empty()) << c.path;
      continue;
    }
    EXPECT_EQ(song.row.singer, c.singer) << c.path;
  }
}

TEST(NamePatterns, LanguageGroupAndChannelFromNameThenFoldersThenTitle) {
  const auto patterns = With({"{title}[{lang}]"});
  // 王菲 is listed as 女, so the sex of her song comes from this map when no folder gives one.
  const std::unordered_map<std::string, std::string> singers = {{"王菲", "女"}};
  const DeriveContext context{&patterns, &singers};
  struct Case {
    const char* path;
    const char* lang;
    const char* sex;
    const char* channel;
  };
  // Language comes from the name pattern first, then a folder name, then the title's script. Sex
  // comes from a folder such as 男歌手 or from the singers map. Channel 右 comes from the 右聲道 folder.
  const Case cases[] = {
      {"/songs/台語/男歌手/海波浪.mpg", "台語", "男", "左"},
      {"/songs/台語/男歌手/海波浪[粵語].mpg", "粵語", "男", "左"},  // the name wins over the folder
      {"/songs/新歌/王菲 - 紅豆.mp3", "國語", "女", "立體"},        // script; singers.csv
      {"/songs/新歌/さくら.wav", "日語", "", "立體"},
      {"/songs/右聲道/Yesterday.vob", "英語", "", "右"},
  };
  for (const auto& c : cases) {
    const auto song = DeriveSong(c.path, std::nullopt, context);
    EXPECT_EQ(song.row.lang, c.lang) << c.path;
    EXPECT_EQ(song.row.sex, c.sex) << c.path;
    EXPECT_EQ(song.row.channel, c.channel) << c.path;
    // Every derived row gets love_song "0" and keeps the scanned path.
    EXPECT_EQ(song.row.love_song, "0");
    EXPECT_EQ(song.row.path, c.path);
  }
  std::string long_title;
  for (int i = 0; i < 300; ++i) long_title += "歌";
  const auto song = DeriveSong("/s/" + long_title + ".mpg", std::nullopt, context);
  // 300 歌 characters are cut to 255, which is 765 bytes, with one warning for the title.
  EXPECT_EQ(song.row.title.size(), 255u * 3);
  ASSERT_EQ(song.warnings.size(), 1u);
  EXPECT_NE(song.warnings[0].find("title cut to 255 characters"), std::string::npos);
}

}  // namespace
}  // namespace vocari::catalogue::scan
