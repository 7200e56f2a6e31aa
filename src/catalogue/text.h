#pragma once
// Text helpers for catalogue fields. Fields are UTF-8; "characters" are code points.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vocari::catalogue {

bool IsValidUtf8(std::string_view text);

// Number of characters (code points) of valid UTF-8 text.
std::size_t CharCount(std::string_view text);

// The first n characters.
std::string_view FirstChars(std::string_view text, std::size_t n);

// Blanks (U+0020) removed at both ends, as the catalogue's comparisons do.
std::string_view TrimBlanks(std::string_view text);

// The first character after every blank has been removed ("the first character, blanks
// removed" of singer groups and languages); empty when the text has none.
std::string FirstCharNoBlanks(std::string_view text);

// The leading decimal number of the text, 0 when it does not start with one
// (leading blanks skipped, an optional sign allowed).
long long LeadingNumber(std::string_view text);

// Converts Big5 (code page 950) text to UTF-8; nothing when it is not valid Big5.
std::optional<std::string> Big5ToUtf8(std::string_view text);

}  // namespace vocari::catalogue
