/*
 * Converts text between UTF-8 and legacy or UTF-16 encodings through iconv, and checks and cuts
 * UTF-8 by whole characters. BOMs are added and removed here, not by iconv, and the UTF-8
 * encodings skip iconv entirely. Every conversion is strict: one broken or unmappable character
 * fails the whole call. detect tries BOMs, then UTF-8 validity, then each legacy candidate by a
 * trial decode. Decoder keeps one iconv descriptor open for repeated decoding in the same
 * encoding.
 */
#include "util/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace vocari::text {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// iconv's name for the encoding's bytes without BOM; nullptr for UTF-8 (no conversion needed).
const char* iconv_name(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom: return nullptr;
    case Encoding::Big5: return "CP950";
    case Encoding::Gbk: return "CP936";
    case Encoding::Utf16LeBom: return "UTF-16LE";
    case Encoding::Utf16BeBom: return "UTF-16BE";
    case Encoding::Latin1: return "ISO-8859-1";
  }
  // Reached only for a value outside the enumeration.
  return nullptr;
}

// One iconv descriptor, reused for several conversions. Strict: no transliteration, so a
// character missing in the target or a broken input sequence fails the conversion.
class Converter {
 public:
  // iconv_open returns (iconv_t)-1 for an unknown name; convert then always fails, and the
  // destructor closes only a descriptor that was opened.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> convert(std::string_view in) {
    if (!ok()) return std::nullopt;
    // Resets the descriptor so no shift state from an earlier conversion carries over.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // First guess: twice the input plus 16 bytes (10 input bytes give 36); the buffer doubles on
    // each E2BIG.
    std::string out(in.size() * 2 + 16, '\0');
    std::size_t used = 0;
    char* in_ptr = const_cast<char*>(in.data());  // iconv's signature; it does not write
    std::size_t in_left = in.size();
    // The input, then the flush of any shift state (in_ptr == nullptr).
    for (bool flushing = false;;) {
      char* out_ptr = out.data() + used;
      std::size_t out_left = out.size() - used;
      const std::size_t rc = flushing ? iconv(cd_, nullptr, nullptr, &out_ptr, &out_left)
                                      : iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
      // iconv advances out_ptr even when it stops with E2BIG, so the written prefix is kept and
      // the loop resumes from in_ptr after the buffer grows.
      used = out.size() - out_left;
      if (rc == static_cast<std::size_t>(-1)) {
        if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: not clean text
        out.resize(out.size() * 2);
      } else if (!flushing) {
        // Once the input is used up, one more call flushes any pending output; it can also hit
        // E2BIG and retry.
        flushing = true;
      } else {
        out.resize(used);
        return out;
      }
    }
  }

 private:
  iconv_t cd_;
};

// Length of the valid UTF-8 sequence at s[pos], or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller must ensure pos < s.size(); the first byte is read unchecked.
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  // C0 and C1 are overlong two-byte leads, and F5 or above cannot start a sequence; all of them
  // give 0.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    // E0 80 80 is rejected because after E0 the second byte must be at least A0.
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut short at the end of the text counts as invalid.
  if (pos + len > s.size()) return 0;
  const unsigned char b1 = byte(pos + 1);
  if (b1 < lo || b1 > hi) return 0;
  for (std::size_t i = 2; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return len;
}

std::size_t char_length(std::string_view s, std::size_t pos) {
  const std::size_t len = utf8_sequence_length(s, pos);
  // An invalid byte counts as one character, so walkers over bad text always move forward.
  return len == 0 ? 1 : len;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string_view bom(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8Bom: return kUtf8Bom;
    case Encoding::Utf16LeBom: return kUtf16LeBom;
    case Encoding::Utf16BeBom: return kUtf16BeBom;
    default: return {};
  }
}

Encoding detect(std::string_view bytes, std::initializer_list<Encoding> legacy_candidates) {
  if (starts_with(bytes, kUtf8Bom)) return Encoding::Utf8Bom;
  if (starts_with(bytes, kUtf16LeBom)) return Encoding::Utf16LeBom;
  if (starts_with(bytes, kUtf16BeBom)) return Encoding::Utf16BeBom;
  // Empty or pure ASCII input counts as UTF-8.
  if (valid_utf8(bytes)) return Encoding::Utf8;
  for (const Encoding candidate : legacy_candidates) {
    if (to_utf8(bytes, candidate)) return candidate;
  }
  // When no candidate decodes, the first one is assumed; with no candidates, Latin1.
  return legacy_candidates.size() > 0 ? *legacy_candidates.begin() : Encoding::Latin1;
}

std::optional<std::string> to_utf8(std::string_view bytes, Encoding from) {
  Decoder decode(from);
  return decode(bytes);
}

std::optional<std::string> from_utf8(std::string_view utf8, Encoding to) {
  // Invalid UTF-8 is rejected before any conversion.
  if (!valid_utf8(utf8)) return std::nullopt;
  std::string out(bom(to));
  const char* name = iconv_name(to);
  // For UTF-8 targets the text is copied unchanged after the BOM, which is empty for plain UTF-8.
  if (name == nullptr) return out.append(utf8);
  Converter converter(name, "UTF-8");
  auto converted = converter.convert(utf8);
  if (!converted) return std::nullopt;
  return out.append(*converted);
}

class Decoder::Impl {
 public:
  explicit Impl(const char* from) : converter("UTF-8", from) {}
  Converter converter;
};

Decoder::Decoder(Encoding from) : from_(from) {
  // impl_ stays null for the UTF-8 encodings, so operator() validates the bytes instead of
  // converting them.
  if (const char* name = iconv_name(from)) impl_ = std::make_unique<Impl>(name);
}

Decoder::~Decoder() = default;

std::optional<std::string> Decoder::operator()(std::string_view bytes) {
  const std::string_view mark = bom(from_);
  // A decoder for a BOM encoding also accepts text that lacks the mark.
  if (!mark.empty() && starts_with(bytes, mark)) bytes.remove_prefix(mark.size());
  if (!impl_) {
    if (!valid_utf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  return impl_->converter.convert(bytes);
}

bool valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = utf8_sequence_length(bytes, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t count_chars(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += char_length(utf8, pos)) ++count;
  return count;
}

std::string_view take_chars(std::string_view utf8, std::size_t n) {
  std::size_t pos = 0;
  for (; n > 0 && pos < utf8.size(); --n) pos += char_length(utf8, pos);
  return utf8.substr(0, pos);
}

std::string_view drop_chars(std::string_view utf8, std::size_t n) { return utf8.substr(take_chars(utf8, n).size()); }

std::optional<std::string_view> take_encoded_bytes(std::string_view utf8, Encoding encoding, std::size_t max_bytes) {
  if (!valid_utf8(utf8)) return std::nullopt;
  // Every character takes at least one byte, so no more than max_bytes characters can fit.
  const std::string_view candidate = take_chars(utf8, max_bytes);
  const char* name = iconv_name(encoding);
  if (name == nullptr) {
    std::size_t pos = 0;
    // In UTF-8 the encoded length is the UTF-8 length, so the cut stops before the character that
    // would cross the limit: with 4 bytes, "a中文" gives "a中" (1 + 3 bytes; 文 would make 7).
    while (pos < candidate.size() && pos + char_length(candidate, pos) <= max_bytes) {
      pos += char_length(candidate, pos);
    }
    return candidate.substr(0, pos);
  }
  Converter converter(name, "UTF-8");
  const auto whole = converter.convert(candidate);
  if (!whole) return std::nullopt;
  // If the whole candidate fits, no character-by-character work is needed.
  if (whole->size() <= max_bytes) return candidate;
  // Too long: add character by character (at most max_bytes of them).
  std::size_t pos = 0;
  std::size_t bytes = 0;
  while (pos < candidate.size()) {
    const std::size_t len = char_length(candidate, pos);
    // Each character is converted alone. In Big5 with a limit of 3, "中a文" takes 中 (2 bytes) and a
    // (1 byte), and stops before 文, which would make 5.
    const auto one = converter.convert(candidate.substr(pos, len));
    if (!one) return std::nullopt;
    if (bytes + one->size() > max_bytes) break;
    bytes += one->size();
    pos += len;
  }
  return candidate.substr(0, pos);
}

std::string replace_invalid_utf8(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = utf8_sequence_length(bytes, pos);
    // Each byte that starts no valid sequence becomes one U+FFFD: C3 28 gives U+FFFD then "(".
    if (len == 0) {
      out += kReplacement;
      ++pos;
    } else {
      out.append(bytes.substr(pos, len));
      pos += len;
    }
  }
  return out;
}

std::string to_valid_utf8(std::string_view bytes, Encoding legacy) {
  // Never fails: valid UTF-8 is kept as it is, then the legacy decode is tried, and anything else
  // gets replacement characters.
  if (valid_utf8(bytes)) return std::string(bytes);
  if (legacy != Encoding::Utf8 && legacy != Encoding::Utf8Bom) {
    if (auto decoded = to_utf8(bytes, legacy)) return std::move(*decoded);
  }
  return replace_invalid_utf8(bytes);
}

}  // namespace vocari::text
