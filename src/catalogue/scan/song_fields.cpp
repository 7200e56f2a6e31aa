#include "catalogue/scan/song_fields.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "catalogue/scan/script.h"
#include "catalogue/scan/zhuyin.h"

namespace vocari::catalogue::scan {

// Generated at build time from Unihan (tools/unihan_initials).
extern const std::uint32_t kMandarinInitials[];
extern const std::size_t kMandarinInitialCount;

namespace {

struct Spelling {
  std::string_view value;  // what the catalogue stores
  std::string_view word;   // how users write it (ASCII words in lower case)
};

// Latin words match a whole word of the name; Chinese words of two or more characters
// match anywhere in it; a single character only when it stands alone.
constexpr Spelling kLanguages[] = {
    {"台語", "台語"},     {"台語", "臺語"},      {"台語", "台语"},    {"台語", "閩南語"},   {"台語", "闽南语"},
    {"台語", "台灣話"},   {"台語", "taiwanese"}, {"台語", "hokkien"}, {"國語", "國語"},     {"國語", "国语"},
    {"國語", "華語"},     {"國語", "华语"},      {"國語", "中文"},    {"國語", "mandarin"}, {"國語", "chinese"},
    {"日語", "日語"},     {"日語", "日语"},      {"日語", "日文"},    {"日語", "日本"},     {"日語", "japanese"},
    {"日語", "jpop"},     {"日語", "j-pop"},     {"英語", "英語"},    {"英語", "英语"},     {"英語", "英文"},
    {"英語", "西洋"},     {"英語", "english"},   {"粵語", "粵語"},    {"粵語", "粤语"},     {"粵語", "廣東話"},
    {"粵語", "广东话"},   {"粵語", "cantonese"}, {"客語", "客語"},    {"客語", "客语"},     {"客語", "客家"},
    {"客語", "hakka"},    {"童謠", "童謠"},      {"童謠", "童谣"},    {"童謠", "兒歌"},     {"童謠", "儿歌"},
    {"童謠", "children"}, {"童謠", "kids"},      {"其他", "其他"},    {"其他", "其它"},     {"其他", "other"},
    {"其他", "others"},
};

// Duets first: "男女對唱" names a duet, not a male singer.
constexpr Spelling kGroups[] = {
    {"合唱", "合唱"},  {"合唱", "對唱"},   {"合唱", "对唱"}, {"合唱", "duet"},  {"合唱", "duets"}, {"團體", "團體"},
    {"團體", "团体"},  {"團體", "樂團"},   {"團體", "乐团"}, {"團體", "組合"},  {"團體", "组合"},  {"團體", "團"},
    {"團體", "group"}, {"團體", "groups"}, {"團體", "band"}, {"團體", "bands"}, {"男", "男"},      {"男", "男歌手"},
    {"男", "男星"},    {"男", "男生"},     {"男", "男聲"},   {"男", "男声"},    {"男", "男唱"},    {"男", "male"},
    {"女", "女"},      {"女", "女歌手"},   {"女", "女星"},   {"女", "女生"},    {"女", "女聲"},    {"女", "女声"},
    {"女", "女唱"},    {"女", "female"},
};

constexpr Spelling kChannels[] = {
    {"左", "左聲道"},   {"左", "左声道"},   {"右", "右聲道"},   {"右", "右声道"},
    {"立體", "立體聲"}, {"立體", "立体声"}, {"立體", "stereo"},
};

// The name with ASCII in lower case and full-width forms folded, and its words.
struct NameWords {
  std::string whole;
  std::vector<std::string> words;
};

NameWords Words(std::string_view name) {
  NameWords out;
  std::string word;
  for (char32_t c : DecodeUtf8(name)) {
    c = HalfWidth(c);
    if (c >= 'A' && c <= 'Z') c += 32;
    AppendUtf8(out.whole, c);
    // The hyphen stays inside a word here so that "j-pop" is one word.
    if (IsPunctuationOrSpace(c) && c != '-') {
      if (!word.empty()) out.words.push_back(std::move(word));
      word.clear();
    } else {
      AppendUtf8(word, c);
    }
  }
  if (!word.empty()) out.words.push_back(std::move(word));
  // Also the parts between hyphens, for names such as "國語-男歌手".
  const std::size_t n = out.words.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string w = out.words[i];
    if (w.find('-') == std::string::npos) continue;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= w.size(); ++at) {
      if (at < w.size() && w[at] != '-') continue;
      if (at > start) out.words.push_back(w.substr(start, at - start));
      start = at + 1;
    }
  }
  return out;
}

template <std::size_t N>
std::optional<std::string> Lookup(std::string_view name, const Spelling (&table)[N]) {
  const NameWords words = Words(name);
  for (const auto& s : table) {
    const bool ascii = static_cast<unsigned char>(s.word[0]) < 0x80;
    const bool single_char = !ascii && DecodeUtf8(s.word).size() == 1;
    if (ascii || single_char) {
      if (std::find(words.words.begin(), words.words.end(), s.word) != words.words.end()) return std::string(s.value);
    } else if (words.whole.find(s.word) != std::string::npos) {
      return std::string(s.value);
    }
  }
  return std::nullopt;
}

// Capital of the romanisation of a kana, from its place in the hiragana block (katakana
// sits 0x60 higher).
char KanaLetter(char32_t c) {
  static constexpr std::string_view kHiragana =  // U+3041 to U+3096
      "AAIIUUEEOO"
      "KGKGKGKGKG"
      "SZSJSZSZSZ"
      "TDCJTTZTDTD"
      "NNNNN"
      "HBPHBPFBPHBPHBP"
      "MMMMM"
      "YYYYYY"
      "RRRRR"
      "WWIEONVKK";
  if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;
  if (c >= 0x3041 && c <= 0x3096) return kHiragana[c - 0x3041];
  if (c >= 0x30F7 && c <= 0x30FA) return 'V';
  return 0;
}

}  // namespace

std::string TitleNum(std::string_view title) {
  const std::size_t count = DecodeUtf8(title).size();
  return count > 9 ? std::string("多") : std::to_string(count);
}

std::string_view MandarinInitial(char32_t c) {
  const std::uint32_t* begin = kMandarinInitials;
  const std::uint32_t* end = kMandarinInitials + kMandarinInitialCount;
  const auto* it = std::lower_bound(begin, end, static_cast<std::uint32_t>(c) << 8);
  if (it == end || (*it >> 8) != c) return {};
  return kZhuyinSymbols[*it & 0xFF];
}

std::string PhoneticInitial(std::string_view title) {
  for (const char32_t c : DecodeUtf8(title)) {
    if (IsPunctuationOrSpace(c)) continue;
    if (const int digit = DigitValue(c); digit >= 0) return EncodeUtf8(std::u32string(1, U'０' + digit));
    if (const char letter = LatinBaseLetter(c)) return std::string(1, letter);
    if (IsBopomofo(c)) return EncodeUtf8(std::u32string(1, c));
    if (IsHan(c)) {
      const auto initial = MandarinInitial(c);
      return initial.empty() ? "無" : std::string(initial);
    }
    if (const char letter = KanaLetter(c)) return std::string(1, letter);
    return "無";
  }
  return "無";
}

std::string LanguageOfScript(std::string_view title) {
  bool han = false;
  bool latin = false;
  for (const char32_t c : DecodeUtf8(title)) {
    if (IsKana(c)) return "日語";
    han = han || IsHan(c);
    latin = latin || LatinBaseLetter(c) != 0;
  }
  if (han) return "國語";
  return latin ? "英語" : "其他";
}

std::optional<std::string> LanguageOfName(std::string_view name) { return Lookup(name, kLanguages); }
std::optional<std::string> GroupOfName(std::string_view name) { return Lookup(name, kGroups); }
std::optional<std::string> ChannelOfName(std::string_view name) { return Lookup(name, kChannels); }

}  // namespace vocari::catalogue::scan
