#pragma once
// Text inside the program is UTF-8. Files written on other machines come as UTF-8 (with or
// without BOM), UTF-16 with BOM, or in a legacy Chinese code page; these helpers detect and
// convert them (iconv) and count, take and drop UTF-8 characters rather than bytes.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vocari::text {

enum class Encoding { Utf8, Utf8Bom, Big5, Gbk, Utf16LeBom, Utf16BeBom, Latin1 };

// The byte-order mark of the encoding ("" for encodings without one).
std::string_view bom(Encoding encoding);

// BOMs first, then valid UTF-8, then the first legacy candidate that decodes cleanly. When
// nothing decodes cleanly: the first candidate (Latin1 when none is given), so the caller
// can still decode piece by piece and skip what fails.
Encoding detect(std::string_view bytes, std::initializer_list<Encoding> legacy_candidates);

// nullopt when the bytes are not valid in `from`. A leading BOM of a BOM encoding is removed.
// Big5 is Microsoft's code page 950, Gbk code page 936.
std::optional<std::string> to_utf8(std::string_view bytes, Encoding from);

// nullopt when utf8 is not valid UTF-8 or a character does not exist in `to`. The BOM
// encodings get their BOM in front, so that to_utf8(from_utf8(x, e), e) == x.
std::optional<std::string> from_utf8(std::string_view utf8, Encoding to);

// to_utf8 for many small pieces (lines of one file) with one converter, so decoding a long
// file line by line stays cheap. Not thread-safe; one per caller.
class Decoder {
 public:
  explicit Decoder(Encoding from);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  std::optional<std::string> operator()(std::string_view bytes);

 private:
  class Impl;
  Encoding from_;
  std::unique_ptr<Impl> impl_;  // null for UTF-8
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view bytes);

// Every byte that does not start a valid UTF-8 sequence becomes U+FFFD; valid text is kept.
std::string replace_invalid_utf8(std::string_view bytes);

// Text from outside (a catalogue field) as valid UTF-8: valid UTF-8 as it is, else decoded
// from `legacy` when the bytes are valid there, else replace_invalid_utf8.
std::string to_valid_utf8(std::string_view bytes, Encoding legacy);

// Character helpers on valid UTF-8 (on invalid input each stray byte counts as one character).
std::size_t count_chars(std::string_view utf8);
std::string_view take_chars(std::string_view utf8, std::size_t n);
std::string_view drop_chars(std::string_view utf8, std::size_t n);

// The longest prefix of utf8, cut at a character boundary, whose encoding in `encoding`
// takes at most max_bytes bytes (BOM not counted). nullopt when utf8 is not representable.
std::optional<std::string_view> take_encoded_bytes(std::string_view utf8, Encoding encoding, std::size_t max_bytes);

}  // namespace vocari::text
