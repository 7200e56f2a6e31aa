#pragma once
// UTF-8 encoding of single code points and decoding into code points.
#include <string>
#include <string_view>

namespace vocari::text {

void append_utf8(std::string& out, char32_t c);

// Code points of UTF-8 text; every byte of an invalid sequence becomes U+FFFD.
std::u32string decode_utf8(std::string_view text);

}  // namespace vocari::text
