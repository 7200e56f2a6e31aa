#include "playback/lyrics/lrc_parser.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "playback/lyrics/lyric_text.h"

namespace vocari::lyrics {
namespace {

constexpr std::size_t kMaxMinuteDigits = 5;
constexpr std::size_t kMaxFractionDigits = 6;
constexpr int kMaxOffsetMs = 24 * 3600 * 1000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Leading spaces and any stray byte-order mark (U+FEFF) left at the start of a line.
std::string_view trim_line_start(std::string_view s) {
  for (;;) {
    if (!s.empty() && is_space(s.front())) {
      s.remove_prefix(1);
    } else if (s.starts_with("\xEF\xBB\xBF")) {
      s.remove_prefix(3);
    } else {
      return s;
    }
  }
}

// A run of 1..max_digits digits at the front of s, consumed.
std::optional<std::uint64_t> take_number(std::string_view& s, std::size_t max_digits, std::size_t* digits = nullptr) {
  std::size_t n = 0;
  std::uint64_t value = 0;
  while (n < s.size() && is_digit(s[n])) {
    if (n == max_digits) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(s[n] - '0');
    ++n;
  }
  if (n == 0) return std::nullopt;
  s.remove_prefix(n);
  if (digits) *digits = n;
  return value;
}

std::optional<int> parse_offset(std::string_view s) {
  s = trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  const auto value = take_number(s, 9);
  if (!value || !trim(s).empty()) return std::nullopt;
  const int ms = static_cast<int>(std::min<std::uint64_t>(*value, kMaxOffsetMs));
  return negative ? -ms : ms;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// One piece of an enhanced line: the text following a word stamp (or the untimed text before
// the first stamp).
struct Word {
  std::optional<double> time;
  std::string text;
};

// A stamped line as read, before the offset and sorting.
struct RawLine {
  double time = 0;
  std::vector<Word> words;  // empty text: a gap marker
  bool timed = false;       // carries word stamps
  std::size_t chars = 0;
};

// Splits the text after the line stamps at its <mm:ss.xx> word stamps; `<` not opening a valid
// stamp is ordinary text. Cut at kMaxLineChars characters.
std::vector<Word> split_words(std::string_view rest, bool& timed, std::size_t& chars) {
  std::vector<Word> words(1);
  timed = false;
  chars = 0;
  std::size_t pos = 0;
  while (pos < rest.size() && chars < kMaxLineChars) {
    if (rest[pos] == '<') {
      // A stamp is short: look for its end nearby only, so a line of '<' stays linear.
      const std::size_t close = rest.substr(0, pos + 24).find('>', pos + 1);
      if (close != std::string_view::npos) {
        if (const auto t = ParseLrcTime(rest.substr(pos + 1, close - pos - 1))) {
          words.push_back(Word{*t, {}});
          timed = true;
          pos = close + 1;
          continue;
        }
      }
    }
    const std::string_view one = CapChars(rest.substr(pos), 1);
    words.back().text.append(one);
    pos += one.size();
    ++chars;
  }
  return words;
}

// Trims the line's outer spaces: at the front of the first word that has text and at the back of
// the last one, so a plain line and its syllables agree.
void trim_words(std::vector<Word>& words, std::size_t& chars) {
  for (auto& w : words) {
    w.text.erase(0, w.text.size() - trim_line_start(w.text).size());
    if (!w.text.empty()) break;
  }
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    std::size_t end = it->text.size();
    while (end > 0 && is_space(it->text[end - 1])) --end;
    it->text.resize(end);
    if (!it->text.empty()) break;
  }
  chars = 0;
  for (const auto& w : words) chars += CharCount(w.text);
}

class LrcReader {
 public:
  explicit LrcReader(const LrcOptions& options) : options_(options) {}

  LyricDocument read(std::string_view bytes) {
    if (bytes.size() > kMaxLrcBytes) {
      // Cut at the last line end inside the bound, so no line is read half.
      bytes = bytes.substr(0, kMaxLrcBytes);
      const std::size_t nl = bytes.find_last_of('\n');
      if (nl != std::string_view::npos) bytes = bytes.substr(0, nl + 1);
    }
    const text::Encoding encoding = DetectLyricEncoding(bytes, false);
    LyricDecoder decode(encoding);
    if (encoding == text::Encoding::Utf16LeBom || encoding == text::Encoding::Utf16BeBom) {
      const std::string whole = decode(bytes);  // lines can only be split after decoding
      for_each_line(whole, [&](std::string_view line) { read_line(line); });
    } else {
      for_each_line(bytes, [&](std::string_view line) { read_line(decode(line)); });
    }
    return finish();
  }

 private:
  template <typename F>
  static void for_each_line(std::string_view all, F&& f) {
    while (!all.empty()) {
      const std::size_t end = all.find_first_of("\r\n");
      f(all.substr(0, end));
      if (end == std::string_view::npos) break;
      all.remove_prefix(end + 1);
    }
  }

  void read_line(std::string_view line) {
    line = trim_line_start(line);
    std::vector<double> stamps;
    while (line.starts_with('[')) {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) break;
      const std::string_view inside = line.substr(1, close - 1);
      line.remove_prefix(close + 1);
      if (const auto t = ParseLrcTime(inside)) {
        stamps.push_back(*t);
      } else if (stamps.empty() && read_tag(inside)) {
        return;  // a tag line carries no lyric
      }
      // anything else is a malformed stamp: skipped
      line = trim_line_start(line);
    }
    if (stamps.empty()) return;  // not a lyric line (notes, comments, broken stamps)
    RawLine raw;
    raw.words = split_words(line, raw.timed, raw.chars);
    trim_words(raw.words, raw.chars);
    for (const double t : stamps) {
      if (raw_.size() >= kMaxLines) return;
      RawLine copy = raw;
      copy.time = t;
      // Word stamps were written for the first time the line is sung; later repeats move along.
      for (auto& w : copy.words) {
        if (w.time) w.time = *w.time + (t - stamps.front());
      }
      raw_.push_back(std::move(copy));
    }
  }

  bool read_tag(std::string_view inside) {
    const std::size_t colon = inside.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string key = lower_ascii(trim(inside.substr(0, colon)));
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return false;
    const std::string value(CapChars(trim(inside.substr(colon + 1)), kMaxLineChars));
    if (key == "ti") {
      doc_.title = value;
    } else if (key == "ar") {
      doc_.artist = value;
    } else if (key == "al") {
      doc_.album = value;
    } else if (key == "by") {
      doc_.author = value;
    } else if (key == "la" || key == "lang") {
      doc_.language = value;
    } else if (key == "offset") {
      if (const auto ms = parse_offset(value)) doc_.offset_ms = *ms;
    } else if (key == "length") {
      if (const auto t = ParseLrcTime(value)) doc_.length = *t;
    }
    return true;
  }

  LyricDocument finish() {
    if (doc_.length <= 0) doc_.length = options_.song_length;
    const double shift = doc_.offset_ms / 1000.0;
    for (auto& raw : raw_) {
      raw.time = std::max(0.0, raw.time - shift);
      for (auto& w : raw.words) {
        if (w.time) w.time = std::max(0.0, *w.time - shift);
      }
    }
    std::stable_sort(raw_.begin(), raw_.end(), [](const RawLine& a, const RawLine& b) { return a.time < b.time; });

    std::size_t total_chars = 0;
    for (std::size_t i = 0; i < raw_.size();) {
      // Every stamped line at this time; the next later time ends the line.
      std::size_t j = i;
      std::vector<const RawLine*> group;
      for (; j < raw_.size() && raw_[j].time == raw_[i].time; ++j) {
        if (raw_[j].chars > 0) group.push_back(&raw_[j]);
      }
      const double start = raw_[i].time;
      i = j;
      if (group.empty()) continue;  // a gap marker
      LyricLine line;
      line.start = start;
      line.end = i < raw_.size() ? raw_[i].time : last_line_end(start);
      if (group.size() == 1 && group.front()->timed) {
        timed_syllables(*group.front(), line);
      } else {
        for (const RawLine* raw : group) {
          if (line.text.size() > 4 * kMaxLineChars) break;  // already more than will be kept
          if (!line.text.empty()) line.text += ' ';
          for (const Word& w : raw->words) line.text += w.text;
        }
        line.text = std::string(CapChars(line.text, kMaxLineChars));
        SpreadCharactersLinearly(line);
      }
      total_chars += CharCount(line.text);
      if (total_chars > kMaxDocumentChars) break;
      doc_.lines.push_back(std::move(line));
    }
    return std::move(doc_);
  }

  double last_line_end(double start) const {
    double end = start + kLastLineSeconds;
    if (doc_.length > start) end = std::min(end, doc_.length);
    return end;
  }

  // Word stamps to syllables: each word lasts until the next stamp (an empty word is just such
  // an end mark) or the line's end; times kept in order inside the line.
  static void timed_syllables(const RawLine& raw, LyricLine& line) {
    const auto& words = raw.words;
    double floor = line.start;
    const auto clamp = [&](double t) { return std::clamp(t, floor, std::max(floor, line.end)); };
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (!words[k].time && words[k].text.empty()) continue;
      const double start = clamp(words[k].time.value_or(line.start));
      floor = start;
      if (words[k].text.empty()) continue;  // an end mark
      double end = line.end;
      for (std::size_t m = k + 1; m < words.size(); ++m) {
        if (words[m].time) {
          end = clamp(*words[m].time);
          break;
        }
      }
      line.syllables.push_back(Syllable{words[k].text, start, end});
      line.text += words[k].text;
    }
  }

  LrcOptions options_;
  LyricDocument doc_;
  std::vector<RawLine> raw_;
};

}  // namespace

std::optional<double> ParseLrcTime(std::string_view stamp) {
  std::string_view s = trim(stamp);
  const auto minutes = take_number(s, kMaxMinuteDigits);
  if (!minutes || !s.starts_with(':')) return std::nullopt;
  s.remove_prefix(1);
  std::size_t second_digits = 0;
  const auto seconds = take_number(s, 2, &second_digits);
  if (!seconds) return std::nullopt;
  double value = static_cast<double>(*minutes) * 60.0 + static_cast<double>(*seconds);
  if (s.starts_with('.') || s.starts_with(':')) {
    s.remove_prefix(1);
    std::size_t digits = 0;
    const auto fraction = take_number(s, kMaxFractionDigits, &digits);
    if (!fraction) return std::nullopt;
    value += static_cast<double>(*fraction) / std::pow(10.0, static_cast<double>(digits));
  }
  if (!s.empty()) return std::nullopt;
  return value;
}

LyricDocument ParseLrc(std::string_view bytes, const LrcOptions& options) { return LrcReader(options).read(bytes); }

std::optional<LyricDocument> LoadLrcFile(const std::filesystem::path& path, const LrcOptions& options) {
  const auto bytes = ReadFileBounded(path, kMaxLrcBytes + 1);  // one more: the reader cuts at a line end
  if (!bytes) return std::nullopt;
  return ParseLrc(*bytes, options);
}

}  // namespace vocari::lyrics
