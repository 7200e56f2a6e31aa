#include "settings/vb_convert.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace vocari::vb {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number read from the front of a text, rewritten for std::from_chars.
struct Scanned {
  std::string normalized;    // [-]digits[.digits][e[-]digits]
  std::size_t consumed = 0;  // bytes of the text that belong to the number
  bool has_digits = false;   // at least one mantissa digit
  long magnitude = 0;        // rough decimal exponent, to tell overflow from underflow
};

// Reads sign, digits, fraction and exponent from text[pos]. With skip_blanks, the blanks Val
// ignores (space, tab, line feed) may appear anywhere inside the number.
Scanned scan_decimal(std::string_view text, std::size_t pos, bool skip_blanks) {
  Scanned out;
  const auto skip = [&](std::size_t& p) {
    while (skip_blanks && p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n')) {
      ++p;
    }
  };
  skip(pos);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') out.normalized += '-';
    ++pos;
  }
  long integer_digits = 0;  // significant digits before the point
  long leading_fraction_zeros = 0;
  bool seen_significant = false;
  bool in_fraction = false;
  for (skip(pos); pos < text.size(); skip(pos)) {
    const char c = text[pos];
    if (is_digit(c)) {
      out.has_digits = true;
      if (c != '0') seen_significant = true;
      if (!in_fraction && seen_significant) ++integer_digits;
      if (in_fraction && !seen_significant) ++leading_fraction_zeros;
      out.normalized += c;
    } else if (c == '.' && !in_fraction) {
      in_fraction = true;
      out.normalized += c;
    } else {
      break;
    }
    ++pos;
  }
  if (!out.has_digits) return out;
  out.magnitude = integer_digits > 0 ? integer_digits : -leading_fraction_zeros;
  out.consumed = pos;
  // Exponent: E or D (VB accepts both), optional sign, at least one digit; otherwise the number
  // ends before the letter.
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
    std::size_t p = pos + 1;
    skip(p);
    std::string exponent = "e";
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      if (text[p] == '-') exponent += '-';
      ++p;
    }
    long value = 0;
    bool any = false;
    for (skip(p); p < text.size() && is_digit(text[p]); skip(p)) {
      any = true;
      exponent += text[p];
      if (value < 100000) value = value * 10 + (text[p] - '0');  // beyond this it is inf or 0 anyway
      ++p;
    }
    if (any) {
      out.normalized += exponent;
      out.magnitude += exponent[1] == '-' ? -value : value;
      out.consumed = p;
    }
  }
  return out;
}

double to_double(const Scanned& scanned) {
  double value = 0;
  const char* first = scanned.normalized.data();
  const char* last = first + scanned.normalized.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    const bool negative = scanned.normalized.front() == '-';
    if (scanned.magnitude <= 0) return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (ec != std::errc{} || ptr != last) return 0;  // cannot happen for scanned text
  return value;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text as a decimal number (blanks around it allowed), like CDbl.
std::optional<double> parse_decimal(std::string_view text) {
  text = trim_blanks(text);
  const Scanned scanned = scan_decimal(text, 0, false);
  if (!scanned.has_digits || scanned.consumed != text.size()) return std::nullopt;
  const double value = to_double(scanned);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// &H (hex) or &O (octal) text as a bit pattern of `bits` bits, sign-extended.
std::optional<int64_t> parse_radix(std::string_view text, int bits) {
  text = trim_blanks(text);
  if (text.size() < 3 || text[0] != '&') return std::nullopt;
  const char kind = text[1];
  const int base = (kind == 'h' || kind == 'H') ? 16 : (kind == 'o' || kind == 'O') ? 8 : 0;
  if (base == 0) return std::nullopt;
  uint64_t value = 0;
  const std::string_view digits = text.substr(2);
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc{} || ptr != digits.data() + digits.size()) return std::nullopt;
  const uint64_t range = uint64_t{1} << bits;
  if (value >= range) return std::nullopt;
  const auto signed_value = static_cast<int64_t>(value);
  return value >= range / 2 ? signed_value - static_cast<int64_t>(range) : signed_value;
}

template <typename Int>
std::optional<Int> to_integer(std::string_view text) {
  constexpr int bits = std::numeric_limits<Int>::digits + 1;
  if (const auto pattern = parse_radix(text, bits)) return static_cast<Int>(*pattern);
  const auto value = parse_decimal(text);
  if (!value) return std::nullopt;
  const double rounded = round_half_even(*value);
  if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::nullopt;
  }
  return static_cast<Int>(rounded);
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

double round_half_even(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<int16_t> CInt(std::string_view text) { return to_integer<int16_t>(text); }

std::optional<int32_t> CLng(std::string_view text) { return to_integer<int32_t>(text); }

double Val(std::string_view text) {
  const Scanned scanned = scan_decimal(text, 0, true);
  return scanned.has_digits ? to_double(scanned) : 0.0;
}

std::optional<bool> CBool(std::string_view text) {
  const std::string_view word = trim_blanks(text);
  if (equals_ignore_case(word, "true")) return true;
  if (equals_ignore_case(word, "false")) return false;
  if (const auto pattern = parse_radix(word, 32)) return *pattern != 0;
  if (const auto value = parse_decimal(word)) return *value != 0;
  return std::nullopt;
}

}  // namespace vocari::vb
