#pragma once
// Song fields from file names, by patterns such as "{code}-{singer}-{title}". A pattern
// with "/" also covers the folders above the file ("{lang}/{singer}/{title}").
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vocari::catalogue::scan {

struct NameFields {
  std::string code;  // five digits, or empty
  std::string singer;
  std::string title;
  std::string lang;     // a catalogue language, or empty
  std::string group;    // a catalogue singer group, or empty
  std::string channel;  // 左, 右 or 立體, or empty
};

class BadPattern : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Placeholders: {code} (one to five digits), {singer}, {title}, {lang} and {group} (words
// of a language or singer group), {channel}. Each takes at least one character, as few as
// the rest of the pattern allows. A blank in the pattern matches any run of blanks, none
// included; other characters match themselves in half or full width ("-" also "－").
class NamePattern {
 public:
  // Throws BadPattern naming the fault (unknown placeholder, unclosed brace, no {title}).
  explicit NamePattern(std::string_view text);

  // Matches the file's name without its extension, and the folders above it when the
  // pattern has "/".
  std::optional<NameFields> Match(const std::filesystem::path& file) const;

  const std::string& text() const { return text_; }

 private:
  enum class Kind { Literal, Code, Singer, Title, Lang, Group, Channel };
  struct Segment {
    Kind kind;
    std::u32string literal;
  };
  bool MatchFrom(std::size_t segment, const std::u32string& name, const std::u32string& folded, std::size_t at,
                 NameFields& fields) const;

  std::string text_;
  std::vector<Segment> segments_;
  std::size_t folders_ = 0;  // number of "/" in the pattern
};

// "{code}-{singer}-{title}", "{singer} - {title}", "{title}".
std::vector<NamePattern> DefaultPatterns();

struct ParsedName {
  std::optional<NameFields> fields;
  std::string problem;  // why no title could be taken from the name
};

// Tries the patterns in order. A name of one to five digits alone is the song's number
// and its title. A name that is not UTF-8, or holds nothing else but digits and
// separators, has no title.
ParsedName ParseFileName(const std::filesystem::path& file, const std::vector<NamePattern>& patterns);

}  // namespace vocari::catalogue::scan
