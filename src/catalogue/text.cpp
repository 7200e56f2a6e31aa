/*
 * Counts, cuts, trims and converts catalogue field text, treating UTF-8 code points as characters.
 * SequenceLength is the single decoder that the validity check, the counters and the cutting step
 * share. NextChar turns a malformed byte into a one-byte character, so counting and cutting still
 * work on invalid text. Big5ToUtf8 hands the conversion to iconv.
 */
#include "catalogue/text.h"

#include <iconv.h>

#include <cerrno>
#include <limits>

namespace vocari::catalogue {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t cp = 0;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is malformed.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Rejects needlessly long encodings, values above U+10FFFF and UTF-16 surrogates; for example E0
  // 80 80 decodes to 0, which is below 0x800, so it returns 0.
  const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Advances over one character, treating a malformed byte as one character.
std::size_t NextChar(std::string_view s, std::size_t i) {
  const auto len = SequenceLength(s, i);
  // Stepping at least one byte means every loop over the text progresses, even over garbage.
  return i + (len == 0 ? 1 : len);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto len = SequenceLength(text, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i = NextChar(text, i)) ++n;
  return n;
}

std::string_view FirstChars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // Stops at the end of the text, so an n beyond the character count gives the whole text and n =
  // 0 gives an empty view.
  for (std::size_t k = 0; k < n && i < text.size(); ++k) i = NextChar(text, i);
  return text.substr(0, i);
}

bool CapChars(std::string& text, std::size_t max_chars) {
  if (text.size() <= max_chars) return false;  // never more characters than bytes
  const auto kept = FirstChars(text, max_chars).size();
  // Many bytes can still be few characters: 300 bytes of three-byte characters are 100 characters,
  // so the prefix is the whole text and nothing changes.
  if (kept == text.size()) return false;
  text.resize(kept);
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  // Only U+0020 counts as a blank; tabs and other white space stay.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string FirstCharNoBlanks(std::string_view text) {
  // Only leading blanks are skipped; blanks after the first character are never reached.
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(FirstChars(text.substr(first), 1));
}

long long LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  // Stops taking digits once value exceeds this, so value * 10 + 9 cannot overflow; any further
  // digits are ignored.
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 10 - 9;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > kLimit) break;  // absurdly long numbers saturate
    value = value * 10 + (text[i] - '0');
  }
  // A sign with no digits after it gives 0.
  return negative ? -value : value;
}

std::optional<std::string> Big5ToUtf8(std::string_view text) {
  // Tries the code page 950 name first and falls back to plain Big5 where iconv lacks it.
  iconv_t cd = iconv_open("UTF-8", "CP950");
  if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("UTF-8", "BIG5");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  // A first guess at the output size; E2BIG below grows it.
  out.resize(text.size() * 2 + 16);
  auto* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  bool ok = true;
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      const auto used = static_cast<std::size_t>(out_ptr - out.data());
      // Resizing may move the buffer, so the output pointer is rebuilt from the count of bytes
      // already written.
      out.resize(out.size() * 2);
      out_ptr = out.data() + used;
      out_left = out.size() - used;
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: not Big5
    break;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  // Drops the unused tail of the buffer; empty input yields an empty string.
  out.resize(static_cast<std::size_t>(out_ptr - out.data()));
  return out;
}

}  // namespace vocari::catalogue
