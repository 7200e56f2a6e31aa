#pragma once
// Turning the bytes of a lyric file into UTF-8: which encoding they are in, and decoding that
// never fails (what does not decode becomes U+FFFD, so one bad byte loses one character, not
// the line). Lyric files come from everywhere: UTF-8 with or without BOM, UTF-16 with BOM,
// Big5 (Taiwan, Hong Kong), GBK (mainland China) and, in MIDI files, Latin-1.
// Threading: no shared state; a LyricDecoder belongs to one caller.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "util/text_encoding.h"

namespace vocari::lyrics {

// BOM, then valid UTF-8, then Big5 or GBK (told apart by their byte patterns when both decode),
// then Latin-1 when `latin1_possible` and the high bytes are too sparse for Chinese text.
text::Encoding DetectLyricEncoding(std::string_view bytes, bool latin1_possible);

// Decodes pieces of one file (lines, syllables) into valid UTF-8, never failing.
class LyricDecoder {
 public:
  explicit LyricDecoder(text::Encoding encoding);
  std::string operator()(std::string_view bytes);

 private:
  std::string lenient_legacy(std::string_view bytes);
  text::Encoding encoding_;
  text::Decoder decoder_;
};

// Valid UTF-8 kept, every byte of an invalid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// UTF-16 (LE or BE, BOM already removed) to UTF-8; unpaired surrogates and an odd last byte
// become U+FFFD.
std::string Utf16ToUtf8Lenient(std::string_view bytes, bool big_endian);

// The whole file when it has at most max_bytes bytes, otherwise its first max_bytes bytes;
// nullopt when it cannot be read.
std::optional<std::string> ReadFileBounded(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace vocari::lyrics
