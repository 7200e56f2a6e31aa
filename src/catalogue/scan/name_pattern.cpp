/*
 * Turns file names into song fields by patterns. The constructor splits a pattern into alternating
 * literal and placeholder segments. Match joins the file stem with as many parent folder names as
 * the pattern has slashes and hands the result to MatchFrom, which walks the segments recursively
 * and backtracks over placeholder lengths. Comparisons use a copy passed through HalfWidth, while
 * the values captured come from the unfolded text. ParseFileName turns away names that are not
 * UTF-8 or hold no title, treats a bare number as both code and title, and otherwise tries the
 * patterns in order.
 */
#include "catalogue/scan/name_pattern.h"

#include "catalogue/scan/script.h"
#include "catalogue/scan/song_fields.h"
#include "catalogue/text.h"

namespace vocari::catalogue::scan {

namespace {

// Maps each character on its own, so the folded text has the same length as the input and an index
// into one is valid in the other.
std::u32string Fold(const std::u32string& text) {
  std::u32string out = text;
  for (auto& c : out) c = HalfWidth(c);
  return out;
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Strips blanks, judged after HalfWidth, from both ends and returns the rest in its original width
// as UTF-8.
std::string Trimmed(std::u32string_view text) {
  while (!text.empty() && IsBlank(HalfWidth(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsBlank(HalfWidth(text.back()))) text.remove_suffix(1);
  return EncodeUtf8(text);
}

}  // namespace

NamePattern::NamePattern(std::string_view text) : text_(text) {
  const std::u32string chars = Fold(DecodeUtf8(text));
  bool has_title = false;
  // Example: "{singer} - {title}" becomes Singer, Literal " - ", Title; neighbouring literal
  // characters merge into one segment.
  for (std::size_t i = 0; i < chars.size();) {
    if (chars[i] != U'{') {
      if (segments_.empty() || segments_.back().kind != Kind::Literal) segments_.push_back({Kind::Literal, {}});
      segments_.back().literal += chars[i];
      if (chars[i] == U'/') ++folders_;
      ++i;
      continue;
    }
    const auto close = chars.find(U'}', i);
    if (close == std::u32string::npos) throw BadPattern("\"" + text_ + "\": unclosed {");
    const std::string name = EncodeUtf8(chars.substr(i + 1, close - i - 1));
    Kind kind;
    if (name == "code")
      kind = Kind::Code;
    else if (name == "singer")
      kind = Kind::Singer;
    else if (name == "title")
      kind = Kind::Title;
    else if (name == "lang")
      kind = Kind::Lang;
    else if (name == "group")
      kind = Kind::Group;
    else if (name == "channel")
      kind = Kind::Channel;
    else
      throw BadPattern("\"" + text_ + "\": unknown placeholder {" + name + "}");
    // With no literal between two placeholders, nothing fixes where one ends and the next begins,
    // so adjacent placeholders are refused.
    if (!segments_.empty() && segments_.back().kind != Kind::Literal) {
      throw BadPattern("\"" + text_ + "\": two placeholders need a separator between them");
    }
    has_title = has_title || kind == Kind::Title;
    segments_.push_back({kind, {}});
    i = close + 1;
  }
  if (!has_title) throw BadPattern("\"" + text_ + "\": no {title}");
}

// Returns whether the segments from segment onward match name from at; running out of segments
// succeeds only at the end of the name. fields is written before each recursive try, so a later
// try that succeeds overwrites whatever failed tries left.
bool NamePattern::MatchFrom(std::size_t segment, const std::u32string& name, const std::u32string& folded,
                            std::size_t at, NameFields& fields) const {
  if (segment == segments_.size()) return at == name.size();
  const Segment& s = segments_[segment];
  if (s.kind == Kind::Literal) {
    std::size_t pos = at;
    for (const char32_t want : s.literal) {
      // A blank in the pattern consumes any run of blanks, including none, so " - " matches both
      // "a - b" and "a-b".
      if (IsBlank(want)) {
        while (pos < folded.size() && IsBlank(folded[pos])) ++pos;
        continue;
      }
      if (pos >= folded.size() || folded[pos] != want) return false;
      ++pos;
    }
    return MatchFrom(segment + 1, name, folded, pos, fields);
  }
  // Placeholders never cross a folder boundary and take as little as the rest allows.
  for (std::size_t end = at + 1; end <= name.size(); ++end) {
    // A placeholder that would start at a slash fails at once, since end - 1 equals at.
    if (folded[end - 1] == U'/') break;
    const std::string value = Trimmed(std::u32string_view(name).substr(at, end - at));
    // A run made only of blanks is no value, so the next longer end is tried.
    if (value.empty()) continue;
    bool ok = true;
    switch (s.kind) {
      case Kind::Code: {
        std::string digits;
        for (const char32_t c : folded.substr(at, end - at)) {
          if (DigitValue(c) >= 0)
            digits += static_cast<char>('0' + DigitValue(c));
          else if (!IsBlank(c))
            ok = false;
        }
        // Blanks inside the code are ignored and any other non-digit rejects it: "12 3" becomes
        // 00123, while six digits or none fail.
        if (ok && (digits.empty() || digits.size() > 5)) ok = false;
        if (ok) fields.code = std::string(5 - digits.size(), '0') + digits;
        break;
      }
      case Kind::Singer: fields.singer = value; break;
      case Kind::Title: fields.title = value; break;
      case Kind::Lang: {
        auto lang = LanguageOfName(value);
        ok = lang.has_value();
        if (ok) fields.lang = *lang;
        break;
      }
      case Kind::Group: {
        auto group = GroupOfName(value);
        ok = group.has_value();
        if (ok) fields.group = *group;
        break;
      }
      case Kind::Channel: {
        auto channel = ChannelOfName(value);
        // The three channel words are accepted even when ChannelOfName does not return a channel
        // for them.
        if (!channel && (value == "左" || value == "右" || value == "立體")) channel = value;
        ok = channel.has_value();
        if (ok) fields.channel = *channel;
        break;
      }
      case Kind::Literal: break;
    }
    if (ok && MatchFrom(segment + 1, name, folded, end, fields)) return true;
  }
  return false;
}

// Example: "{lang}/{singer}/{title}" has two slashes, so /m/國語/x/y.mpg is matched as "國語/x/y". A
// file with too few parent folders matches nothing.
std::optional<NameFields> NamePattern::Match(const std::filesystem::path& file) const {
  std::string joined = file.stem().string();
  std::filesystem::path folder = file.parent_path();
  for (std::size_t i = 0; i < folders_; ++i) {
    if (folder.filename().empty()) return std::nullopt;
    joined = folder.filename().string() + "/" + joined;
    folder = folder.parent_path();
  }
  const std::u32string name = DecodeUtf8(joined);
  NameFields fields;
  if (!MatchFrom(0, name, Fold(name), 0, fields)) return std::nullopt;
  return fields;
}

std::vector<NamePattern> DefaultPatterns() {
  return {NamePattern("{code}-{singer}-{title}"), NamePattern("{singer} - {title}"), NamePattern("{title}")};
}

ParsedName ParseFileName(const std::filesystem::path& file, const std::vector<NamePattern>& patterns) {
  const std::string stem = file.stem().string();
  if (!IsValidUtf8(file.filename().string())) {
    return {std::nullopt, "the file name is not UTF-8 text (convert it, e.g. with convmv)"};
  }
  bool has_text = false;
  std::string digits;
  for (const char32_t c : DecodeUtf8(stem)) {
    has_text = has_text || (!IsPunctuationOrSpace(c) && DigitValue(c) < 0);
    if (DigitValue(c) >= 0) digits += static_cast<char>('0' + DigitValue(c));
  }
  // Collections named by song number ("12340.mpg") keep their numbers; the number is
  // the only title there is.
  if (!has_text && !digits.empty() && digits.size() <= 5 && digits.size() == DecodeUtf8(stem).size()) {
    NameFields fields;
    fields.code = std::string(5 - digits.size(), '0') + digits;
    fields.title = stem;
    return {std::move(fields), {}};
  }
  if (!has_text) return {std::nullopt, "the name holds no title, only digits or separators"};
  // The first pattern that matches wins, so a broad one such as "{title}" placed early hides every
  // pattern after it.
  for (const auto& pattern : patterns) {
    if (auto fields = pattern.Match(file)) return {std::move(fields), {}};
  }
  return {std::nullopt, "the name matches no pattern"};
}

}  // namespace vocari::catalogue::scan
