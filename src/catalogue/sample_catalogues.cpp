/*
 * Builds two kinds of catalogue rows for demos and tests. DemoCatalogue walks the fixed demo table
 * one language block at a time. It numbers codes from each block's first code and gives rows that
 * have a file a path under the install folder's SONGS folder, then appends sixty generated rows
 * that have no file. VectorRowSource hands out a prepared list one row per Next call.
 * SyntheticRowSource makes rows on demand from a seeded Mersenne Twister, so the same seed and the
 * same calls yield the same rows.
 */
#include "catalogue/sample_catalogues.h"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <utility>

#include "catalogue/text.h"

namespace vocari::catalogue {

namespace {

// One hand-written demo row, with all text held as views of string literals, so the table owns no
// storage of its own. love becomes the row's love_song and note its phonetic note; when has_file
// is false the row gets no path.
struct DemoSong {
  std::string_view title;
  std::string_view singer;
  std::string_view sex;
  std::string_view channel;
  std::string_view love;
  std::string_view note;
  bool has_file;
};

// A block of songs in one language, coded from first_code upward in table order: a block of 20
// starting at 12340 uses 12340 to 12359. A second block of the same language has to start where
// the first ends, as the second Mandarin block does at 12360, or the two blocks would share codes.
struct DemoLanguage {
  std::string_view lang;
  int first_code;
  std::vector<DemoSong> songs;
};

// Made-up titles and singers. Codes are numbered per language from first_code.
const std::vector<DemoLanguage>& DemoTable() {
  // Built on the first call and kept for the rest of the program; C++ runs the initialisation of a
  // function-local static only once, even when several threads call at the same time.
  static const std::vector<DemoLanguage> table = {
      {"國語",
       12340,
       {
           {"雨", "王大明", "男", "右", "0", "ㄩ", true},
           {"星空", "林雅婷", "女", "左", "99", "ㄒ", true},
           {"月光下", "張國華", "男", "立體", "0", "ㄩ", true},
           {"海風吹過", "陳怡君", "女唱", "右", "1", "ㄏ", true},
           {"秋天的信", "五月風", "團體", "左", "0", "ㄑ", true},
           {"一路向前走", "王大明", "男", "左", "2", "ㄧ", true},
           {"城市的夜晚", "王大明/林雅婷", "合唱", "右", "0", "ㄔ", true},
           {"想念你的笑", "黃淑芬", "女", "左", "0", "ㄒ", true},
           {"最後一班列車", "李志強", "男", "右", "3", "ㄗ", true},
           {"在你身邊的日子", "陳怡君", "女", "右", "0", "ㄗ", true},
           {"我們的青春記憶", "星光樂團", "團", "左", "4", "ㄨ", true},
           {"那年夏天的約定", "張國華", "男", "立體", "0", "ㄋ", false},
           {"走過千山萬水的你", "林雅婷", "女", "右", "0", "ㄗ", true},
           {"你說'永遠'有多遠", "李志強", "男", "左", "0", "ㄋ", true},
           {"等待一個不會來的人", "黃淑芬", "女", "左", "1", "ㄉ", true},
           {"讓我們一起唱到天亮吧", "王大明/陳怡君", "合", "右", "99", "ㄖ", true},
           {"如果明天下雨我還會等你", "愛與和平合唱團", "團", "立體", "0", "ㄖ", true},
           {"一首唱給遠方朋友的老情歌", "張國華", "男", "左", "4", "ㄧ", true},
           {"２０２０的雪", "李志強", "男", "右", "0", "２", true},
           {"OK 啦", "林雅婷", "女", "左", "0", "O", true},
       }},
      {"台語",
       20001,
       {
           {"雨夜花開", "林雅婷", "女", "左", "0", "ㄩ", true},
           {"港邊的思念", "陳建宏", "男", "右", "99", "ㄍ", true},
           {"打拼的人生", "陳建宏", "男", "左", "1", "ㄉ", true},
           {"阿母的手", "黃淑芬", "女", "右", "0", "ㄚ", true},
           {"燒酒一杯", "陳建宏/黃淑芬", "合", "右", "2", "ㄕ", true},
           {"月娘照路", "海口樂團", "團", "立體", "0", "ㄩ", true},
           {"心肝寶貝", "林雅婷", "女", "左", "3", "ㄒ", false},
           {"夜", "陳建宏", "男", "左", "0", "ㄧ", true},
       }},
      {"日語",
       30001,
       {
           {"さくら色の風", "山田花子", "女", "右", "99", "S", true},
           {"夏の終わり", "佐藤健太", "男", "左", "0", "N", true},
           {"東京の夜", "山田花子", "女", "左", "1", "T", true},
           {"星に願いを", "佐藤健太/山田花子", "合", "右", "0", "H", true},
           {"青い空", "サクラバンド", "團", "立體", "0", "A", true},
       }},
      {"英語",
       40001,
       {
           {"Yes", "Michael Ocean", "男", "右", "0", "Y", true},
           {"Rain", "Anna Lee", "女", "左", "2", "R", true},
           {"Don't Go", "Kate O'Brien", "女", "右", "99", "D", true},
           {"Say \"Hello\"", "Michael Ocean", "男", "左", "0", "S", true},
           {"Home", "Anna Lee & Tom", "合", "立體", "3", "H", false},
           {"Summer Wind", "The Sunny Days", "團", "右", "0", "S", true},
       }},
      {"粵語",
       50001,
       {
           {"天涯路遠", "陳志明", "男", "右", "0", "ㄊ", true},
           {"紅塵笑", "何美詩", "女", "左", "2", "ㄏ", true},
           {"舊街角", "陳志明", "男", "左", "0", "ㄐ", true},
           {"半生緣份", "陳志明/何美詩", "合", "右", "99", "ㄅ", true},
           {"風中的歌", "港灣樂隊", "團", "立體", "0", "ㄈ", true},
       }},
      {"客語",
       60001,
       {
           {"山歌對唱", "劉阿福", "男", "左", "0", "ㄕ", true},
           {"擂茶香", "邱月嬌", "女", "右", "3", "ㄌ", true},
           {"細妹仔", "劉阿福/邱月嬌", "合", "左", "0", "ㄒ", true},
           {"客家庄", "客庄樂團", "團", "立體", "1", "ㄎ", false},
       }},
      {"童謠",
       70001,
       {
           {"小星星", "童聲合唱團", "團", "立體", "99", "ㄒ", true},
           {"兩隻小熊", "小樂樂", "女", "左", "0", "ㄌ", true},
           {"火車開了", "小樂樂", "女", "右", "4", "ㄏ", true},
           {"我的好朋友", "小明哥哥", "男", "左", "0", "ㄨ", true},
           {"三隻小鴨", "小明哥哥/小樂樂", "合", "右", "0", "ㄙ", true},
           {"拍手歌", "童聲合唱團", "團", "左", "2", "ㄆ", true},
       }},
      {"其他",
       80001,
       {
           {"鋼琴練習曲", "無名氏", "男", "立體", "0", "ㄍ", true},
           {"輕音樂", "森林樂團", "團", "立體", "99", "ㄑ", true},
           {"生日快樂", "大家唱", "團", "左", "1", "ㄕ", true},
           {"３分鐘", "阿偉", "男", "右", "0", "３", true},
           {"無題", "無名氏", "男", "左", "0", "無", false},
       }},
      // More five-character Mandarin songs, so that one list runs over many pages.
      {"國語",
       12360,
       {
           {"天空的眼淚", "王大明", "男", "左", "0", "ㄊ", true},
           {"心中的太陽", "林雅婷", "女", "右", "0", "ㄒ", true},
           {"大海的聲音", "張國華", "男", "立體", "0", "ㄉ", true},
           {"山頂的黑狗", "陳怡君", "女", "左", "0", "ㄕ", true},
           {"小城的燈火", "李志強", "男", "右", "0", "ㄒ", true},
           {"日落的街頭", "黃淑芬", "女", "立體", "0", "ㄖ", true},
           {"今夜的月光", "五月風", "團體", "左", "0", "ㄐ", true},
           {"火車的汽笛", "王大明/林雅婷", "合唱", "右", "0", "ㄏ", true},
           {"白色的思念", "王大明", "男", "立體", "0", "ㄅ", true},
           {"古老的傳說", "林雅婷", "女", "左", "0", "ㄍ", true},
           {"再見的季節", "張國華", "男", "右", "0", "ㄗ", true},
           {"回家的路上", "陳怡君", "女", "立體", "0", "ㄏ", true},
           {"因為有了你", "李志強", "男", "左", "0", "ㄧ", true},
           {"快樂的出航", "黃淑芬", "女", "右", "0", "ㄎ", true},
           {"走過的青春", "五月風", "團體", "立體", "0", "ㄗ", true},
           {"夜空的星星", "王大明/林雅婷", "合唱", "左", "0", "ㄧ", true},
           {"花開的時候", "王大明", "男", "右", "0", "ㄏ", true},
           {"金色的沙灘", "林雅婷", "女", "立體", "0", "ㄐ", true},
           {"春天的腳步", "張國華", "男", "左", "0", "ㄔ", true},
           {"秋風的告白", "陳怡君", "女", "右", "0", "ㄑ", true},
           {"風中的承諾", "李志強", "男", "立體", "0", "ㄈ", true},
           {"時光的河流", "黃淑芬", "女", "左", "0", "ㄕ", true},
           {"海邊的約會", "五月風", "團體", "右", "0", "ㄏ", true},
           {"溫暖的冬天", "王大明/林雅婷", "合唱", "立體", "0", "ㄨ", true},
           {"寂寞的夜晚", "王大明", "男", "左", "0", "ㄐ", true},
           {"夢裡的花園", "林雅婷", "女", "右", "0", "ㄇ", true},
           {"綠色的山谷", "張國華", "男", "立體", "0", "ㄌ", true},
           {"遠方的朋友", "陳怡君", "女", "左", "0", "ㄩ", true},
           {"緣份的天空", "李志強", "男", "右", "0", "ㄩ", true},
           {"燈下的影子", "黃淑芬", "女", "立體", "0", "ㄉ", true},
           {"藍色的憂鬱", "五月風", "團體", "左", "0", "ㄌ", true},
           {"戀愛的滋味", "王大明/林雅婷", "合唱", "右", "0", "ㄌ", true},
           {"聽海的女孩", "王大明", "男", "立體", "0", "ㄊ", true},
       }},
      // Further Cantonese and Hakka songs: every language has titles of several lengths.
      {"粵語",
       50006,
       {
           {"月亮", "何美詩", "女", "右", "0", "ㄩ", true},
           {"一生所愛的人", "陳志明", "男", "左", "0", "ㄧ", true},
       }},
      {"客語",
       60005,
       {
           {"阿姆", "邱月嬌", "女", "左", "0", "ㄚ", true},
           {"桐花開滿山", "劉阿福", "男", "右", "0", "ㄊ", true},
       }},
  };
  return table;
}

// Every format the demo songs come in; an "lrc" row plays its same-named MP3 with lyrics, an
// "xxx" row is a compressed song container.
constexpr std::array<std::string_view, 12> kExtensions = {"mpg", "avi", "mp4",  "lrc", "kar", "wav",
                                                          "xxx", "mkv", "rmvb", "mp3", "dat", "vob"};

// Sixty male singers surnamed 陳 (more than the singer picker's design grid holds), one
// song each, with no file: the given names are these first and second characters.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kChenFirst = {
    {{"家", "ㄐ"}, {"志", "ㄓ"}, {"美", "ㄇ"}, {"俊", "ㄐ"}, {"思", "ㄙ"}, {"雅", "ㄧ"}}};
// Six first characters times ten second characters give sixty singers, with codes 13001 to 13060.
constexpr std::array<std::string_view, 10> kChenSecond = {"明", "華", "玲", "宏", "傑", "文", "芳", "豪", "偉", "安"};
constexpr int kChenFirstCode = 13001;

// Appends one row per pair, with the first character as the outer loop: the first pair with the
// first second character gets 13001, the same pair with the next second character gets 13002, and
// the second pair's first row gets 13011. The note comes from the first character's entry, and the
// path stays empty, so none of these songs has a file.
void AddChenSingers(std::vector<SongRecord>& rows) {
  int code = kChenFirstCode;
  for (const auto& [first, note] : kChenFirst) {
    for (const auto second : kChenSecond) {
      SongRecord row;
      row.code = fmt::format("{:05d}", code++);
      row.title = fmt::format("{}{}之歌", first, second);
      row.singer = fmt::format("陳{}{}", first, second);
      row.channel = "左";
      row.sex = "男";
      row.lang = "國語";
      // num is the CharCount of the title, worked out the same way as for the table rows.
      row.num = std::to_string(CharCount(row.title));
      row.love_song = "0";
      row.note = note;
      rows.push_back(std::move(row));
    }
  }
}

}  // namespace

// n counts every table row, with or without a file, across all blocks, so the extension cycles
// through the twelve formats over the whole table: the first row gets mpg, the fourth lrc, the
// thirteenth mpg again. Because rows without a file still advance n, inserting a row shifts the
// format of every row after it.
std::vector<SongRecord> DemoCatalogue(const std::filesystem::path& install_folder) {
  std::vector<SongRecord> rows;
  std::size_t n = 0;
  for (const auto& language : DemoTable()) {
    int code = language.first_code;
    for (const auto& song : language.songs) {
      SongRecord row;
      // Each block restarts at its own first_code, and code++ numbers its songs in order.
      row.code = fmt::format("{:05d}", code++);
      row.title = song.title;
      row.singer = song.singer;
      row.channel = song.channel;
      row.sex = song.sex;
      row.lang = language.lang;
      row.num = std::to_string(CharCount(song.title));
      if (song.has_file) {
        // Example: n = 14 gives 14 % 12 = 2, so mp4, and code 12354 becomes SONGS/12354.mp4 under
        // the install folder.
        const auto ext = kExtensions[n % kExtensions.size()];
        row.path = (install_folder / "SONGS" / fmt::format("{}.{}", row.code, ext)).string();
      }
      row.love_song = song.love;
      row.note = song.note;
      rows.push_back(std::move(row));
      ++n;
    }
  }
  // The generated rows come after every table row.
  AddChenSingers(rows);
  return rows;
}

// Copies the next stored row out. position is one-based, so the first row reports 1. Past the end
// the call returns false on every later call. The problem text is cleared so that nothing from a
// previous row carries over.
bool VectorRowSource::Next(SourceRow& row) {
  if (next_ >= rows_.size()) return false;
  row.record = rows_[next_++];
  row.position = next_;
  row.problem.clear();
  return true;
}

namespace {

// A singer name is a surname from here plus two characters from kWords: 30 × 40 × 40 gives the
// 48,000 distinct singers the constructor allows.
constexpr std::array<std::string_view, 30> kSurnames = {"王", "李", "張", "陳", "林", "黃", "吳", "劉", "蔡", "楊",
                                                        "許", "鄭", "謝", "郭", "洪", "曾", "邱", "廖", "賴", "周",
                                                        "徐", "蘇", "葉", "莊", "呂", "江", "何", "蕭", "羅", "高"};
constexpr std::array<std::string_view, 40> kWords = {"愛", "心", "夢", "雨", "風", "夜", "星", "月", "花", "海",
                                                     "天", "你", "我", "的", "在", "等", "走", "想", "情", "歌",
                                                     "光", "路", "春", "秋", "雪", "山", "水", "城", "家", "人",
                                                     "明", "日", "記", "憶", "青", "紅", "藍", "唱", "笑", "淚"};
// Mandarin appears three times and Taiwanese twice, so random picks favour them.
constexpr std::array<std::string_view, 8> kLanguages = {"國語", "台語", "國語", "英語", "粵語", "日語", "國語", "台語"};
constexpr std::array<std::string_view, 4> kGroups = {"男", "女", "合唱", "團體"};
constexpr std::array<std::string_view, 3> kChannels = {"左", "右", "立體"};
// The symbols of the phonetic picker: Bopomofo, letters, full-width digits.
constexpr std::string_view kNoteSymbols =
    "ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙㄧㄨㄩㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ０１２３４５６７８９";

// Takes the byte length of the first n characters from FirstChars, then returns the first
// character after them, so a whole multi-byte symbol is picked rather than a single byte.
std::string_view NthChar(std::string_view text, std::size_t n) {
  const auto before = FirstChars(text, n).size();
  return FirstChars(text.substr(before), 1);
}
// The nonzero favourites values, given to the one row in twenty that is a favourite.
constexpr std::array<std::string_view, 5> kLoves = {"99", "1", "2", "3", "4"};

}  // namespace

// rng_ is seeded once here, so the rows depend only on the seed, count and singers.
SyntheticRowSource::SyntheticRowSource(std::size_t count, std::uint32_t seed, std::size_t singers)
    : count_(count), singers_(singers), rng_(seed) {}

// Each call draws from rng_ in a fixed order, so changing the order or number of pick calls
// changes every later row for a given seed. The record is reset first so that fields left empty,
// such as path, keep nothing from the previous row.
bool SyntheticRowSource::Next(SourceRow& row) {
  if (next_ >= count_) return false;
  auto pick = [this](std::size_t n) { return static_cast<std::size_t>(rng_() % n); };
  SongRecord& r = row.record;
  r = SongRecord{};
  // The code uses the row number before it is incremented, so the first row is 00000 and reports
  // position 1.
  r.code = fmt::format("{:05d}", next_);
  const std::size_t length = 1 + pick(3) + pick(4) + pick(5) + pick(4);  // 1..13, mostly 4..8
  for (std::size_t i = 0; i < length; ++i) r.title += kWords[pick(kWords.size())];
  // A singer's name and group are derived from its index alone, so each singer keeps one name and
  // one group across rows. Example: singer 1234 gets surname index 1234 % 30 = 4, kWords[41 % 40 =
  // 1] as its second character, kWords[1234 / 1200 = 1] as its third, and group kGroups[176 % 4 =
  // 0].
  const std::size_t singer = pick(singers_);
  r.singer = std::string(kSurnames[singer % kSurnames.size()]) + std::string(kWords[(singer / 30) % kWords.size()]) +
             std::string(kWords[(singer / 1200) % kWords.size()]);
  r.sex = kGroups[(singer / 7) % kGroups.size()];
  r.channel = kChannels[pick(kChannels.size())];
  // One row in ten is 其他; the ternary draws the second pick only when the first is nonzero.
  r.lang = (pick(10) == 0) ? std::string_view("其他") : kLanguages[pick(kLanguages.size())];
  // Each kWords entry is one character, so the length drawn is the title's character count.
  r.num = std::to_string(length);
  // One row in twenty has no file.
  r.path = pick(20) == 0 ? std::string() : fmt::format("/media/songs/{}.mpg", r.code);
  r.love_song = pick(20) == 0 ? kLoves[pick(kLoves.size())] : std::string_view("0");
  // Counted on the first call and then shared by every source.
  static const std::size_t note_count = CharCount(kNoteSymbols);
  r.note = NthChar(kNoteSymbols, pick(note_count));
  row.position = ++next_;
  row.problem.clear();
  return true;
}

}  // namespace vocari::catalogue
