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

// The longest text a catalogue field keeps, in characters: what an Access text field holds.
// Longer text from an import or a scan is cut to it (a title of a million characters would
// otherwise reach every caption that shows it).
inline constexpr std::size_t kMaxFieldChars = 255;

// Cuts the text to at most max_chars characters, at a character boundary. True when it was
// longer. Invalid UTF-8 counts each stray byte as one character.
bool CapChars(std::string& text, std::size_t max_chars = kMaxFieldChars);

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
