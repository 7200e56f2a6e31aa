#include "playback/lyrics/lyric_text.h"

#include <algorithm>
#include <fstream>

#include "util/utf8.h"

namespace vocari::lyrics {
namespace {

using text::append_utf8;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_high(unsigned char b) { return b >= 0x80; }

// Big5 and GBK overlap: common GB2312 text often decodes as Big5 too. GB2312 never uses trail
// bytes 0x40-0x7E, Big5 does for about two characters in five; lead bytes 0x81-0xA0 exist only
// in GBK. Those two counts decide.
text::Encoding big5_or_gbk(std::string_view bytes) {
  std::size_t pairs = 0, low_trail = 0, gbk_only_lead = 0;
  for (std::size_t i = 0; i + 1 < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x81) {
      ++i;
      continue;
    }
    const auto trail = static_cast<unsigned char>(bytes[i + 1]);
    ++pairs;
    if (trail >= 0x40 && trail <= 0x7E) ++low_trail;
    if (lead <= 0xA0) ++gbk_only_lead;
    i += 2;
  }
  const bool big5 = to_utf8(bytes, text::Encoding::Big5).has_value();
  const bool gbk = to_utf8(bytes, text::Encoding::Gbk).has_value();
  if (big5 != gbk) return big5 ? text::Encoding::Big5 : text::Encoding::Gbk;
  if (gbk_only_lead == 0 && low_trail * 10 > pairs) return text::Encoding::Big5;
  return text::Encoding::Gbk;
}

// Length of the UTF-8 sequence a lead byte announces (1 for ASCII and stray bytes).
std::size_t utf8_length(unsigned char b) { return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4; }

// UTF-8 with a few damaged bytes (an edit in a legacy editor, a cut copy): valid multi-byte
// sequences far outnumber the stray bytes. Legacy double-byte text forms a valid sequence only
// now and then, by chance.
bool mostly_utf8(std::string_view bytes) {
  std::size_t valid = 0, invalid = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!is_high(b)) {
      ++i;
      continue;
    }
    const std::size_t len = utf8_length(b);
    if (len > 1 && text::valid_utf8(bytes.substr(i, len))) {
      ++valid;
      i += len;
    } else {
      ++invalid;
      ++i;
    }
  }
  return valid > 0 && invalid * 10 <= valid;
}

}  // namespace

text::Encoding DetectLyricEncoding(std::string_view bytes, bool latin1_possible) {
  using text::Encoding;
  const Encoding first = text::detect(bytes, {});
  if (first != Encoding::Latin1) return first;  // a BOM, or valid UTF-8
  if (mostly_utf8(bytes)) return Encoding::Utf8;
  if (latin1_possible) {
    // Chinese lyrics are mostly double-byte characters; Western text has a few accented
    // letters among ASCII ones.
    std::size_t high = 0, visible = 0;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b > 0x20) ++visible;
      if (is_high(b)) ++high;
    }
    if (high * 4 < visible) return Encoding::Latin1;
  }
  return big5_or_gbk(bytes);
}

LyricDecoder::LyricDecoder(text::Encoding encoding) : encoding_(encoding), decoder_(encoding) {}

std::string LyricDecoder::operator()(std::string_view bytes) {
  using text::Encoding;
  switch (encoding_) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
      if (bytes.starts_with(text::bom(Encoding::Utf8Bom))) bytes.remove_prefix(3);
      return SanitizeUtf8(bytes);
    case Encoding::Utf16LeBom:
    case Encoding::Utf16BeBom: {
      if (auto whole = decoder_(bytes)) return *whole;
      const std::string_view mark = text::bom(encoding_);
      if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
      return Utf16ToUtf8Lenient(bytes, encoding_ == Encoding::Utf16BeBom);
    }
    default:
      if (auto whole = decoder_(bytes)) return *whole;
      return lenient_legacy(bytes);
  }
}

// Character by character: ASCII as is, then a double-byte character, then a single byte;
// whatever fails is U+FFFD.
std::string LyricDecoder::lenient_legacy(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!is_high(b)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (i + 1 < bytes.size()) {
      if (auto two = decoder_(bytes.substr(i, 2))) {
        out += *two;
        i += 2;
        continue;
      }
    }
    if (auto one = decoder_(bytes.substr(i, 1))) {
      out += *one;
    } else {
      out += kReplacement;
    }
    ++i;
  }
  return out;
}

std::string SanitizeUtf8(std::string_view bytes) {
  if (text::valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t len = utf8_length(static_cast<unsigned char>(bytes[i]));
    if (i + len <= bytes.size() && text::valid_utf8(bytes.substr(i, len))) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::string Utf16ToUtf8Lenient(std::string_view bytes, bool big_endian) {
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
    } else {
      append_utf8(out, u);
    }
  }
  if (i < bytes.size()) out += kReplacement;
  return out;
}

std::optional<std::string> ReadFileBounded(const std::filesystem::path& path, std::size_t max_bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::string data(error ? max_bytes : std::min<std::uintmax_t>(size, max_bytes), '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  if (in.bad()) return std::nullopt;
  data.resize(static_cast<std::size_t>(in.gcount()));
  return data;
}

}  // namespace vocari::lyrics
