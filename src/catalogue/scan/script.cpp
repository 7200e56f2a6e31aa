/*
 * Classifies single code points for the scanner: UTF-8 conversion wraps the util text helpers, and
 * each predicate is a fixed test of code point ranges, so no result depends on a locale.
 */
#include "catalogue/scan/script.h"

#include "util/utf8.h"

namespace vocari::catalogue::scan {

std::u32string DecodeUtf8(std::string_view text) { return text::decode_utf8(text); }

void AppendUtf8(std::string& out, char32_t c) { text::append_utf8(out, c); }

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  // Three bytes per code point covers the CJK text of most titles; longer characters only make the
  // string grow.
  out.reserve(text.size() * 3);
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x3134F) || c == 0x3007;
}

bool IsKana(char32_t c) {
  return (c >= 0x3041 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0xFF66 && c <= 0xFF9D);
}

bool IsBopomofo(char32_t c) { return c >= 0x3105 && c <= 0x3129; }

char LatinBaseLetter(char32_t c) {
  // Full-width letters sit 0xFEE0 above ASCII, so U+FF41 becomes 'a' and then 'A'; the full-width
  // signs in between map to ASCII signs and give 0.
  if (c >= 0xFF21 && c <= 0xFF5A) c -= 0xFEE0;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
  // U+00C0 to U+00FF; '.' marks the two signs of that block.
  static constexpr std::string_view kLatin1 = "AAAAAAACEEEEIIIIDNOOOOO.OUUUUYTSAAAAAAACEEEEIIIIDNOOOOO.OUUUUYTY";
  // Entries marked '.' give 0, like any code point outside the table.
  if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0] != '.') return kLatin1[c - 0xC0];
  return 0;
}

int DigitValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 0xFF10 && c <= 0xFF19) return static_cast<int>(c - 0xFF10);
  return -1;
}

bool IsPunctuationOrSpace(char32_t c) {
  // An ASCII character counts as punctuation when it is neither letter nor digit, control
  // characters included.
  if (c < 0x80) return LatinBaseLetter(c) == 0 && DigitValue(c) < 0;
  return (c >= 0x80 && c <= 0xBF) || c == 0xD7 || c == 0xF7 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x3000 && c <= 0x3006) || (c >= 0x3008 && c <= 0x303F) || c == 0x30FB || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

char32_t HalfWidth(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  if (c == 0x3000) return U' ';
  if ((c >= 0x2010 && c <= 0x2015) || c == 0x2212) return U'-';
  return c;
}

}  // namespace vocari::catalogue::scan
