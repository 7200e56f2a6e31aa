#pragma once
// Characters of titles and file names: UTF-8 decoding and the script classes the scanner
// derives fields from.
#include <string>
#include <string_view>

namespace vocari::catalogue::scan {

// Code points of UTF-8 text; an invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);
void AppendUtf8(std::string& out, char32_t c);

bool IsHan(char32_t c);
bool IsKana(char32_t c);  // hiragana or katakana
bool IsBopomofo(char32_t c);
// A, B, ... in ASCII or full width; accented Latin-1 letters give their base letter.
// Returns the upper-case ASCII letter, or 0.
char LatinBaseLetter(char32_t c);
// 0 to 9 for an ASCII or full-width digit, else -1.
int DigitValue(char32_t c);
// Blanks, punctuation and brackets that do not start a title's reading ("《", "(", "-").
bool IsPunctuationOrSpace(char32_t c);

// Full-width forms of ASCII, the ideographic space and dashes as their plain ASCII twin,
// so that "－" and "-" or "（" and "(" separate names alike.
char32_t HalfWidth(char32_t c);

}  // namespace vocari::catalogue::scan
