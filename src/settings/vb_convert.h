#pragma once
// The conversions the definition file's values go through, with the rules users of the
// settings already rely on: "2.5" is 2 and "3.5" is 4 (halves to even), "1e3" is 1000,
// " 12 " is 12, "&H10" is 16, and Val reads the leading number of any text.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vocari::vb {

// Decimal text (optional sign, fraction and exponent, blanks around it) or &H/&O text,
// rounded half to even; nullopt when it is not a number or does not fit 16 bits.
// &H/&O values are 16-bit patterns, so "&HFFFF" is -1.
std::optional<int16_t> CInt(std::string_view text);

// The same for 32 bits ("&HFFFFFFFF" is -1).
std::optional<int32_t> CLng(std::string_view text);

// The leading decimal number of the text, 0 when there is none. Blanks, tabs and line feeds
// are skipped anywhere inside the number ("1 2" is 12). Never fails: a number too large for a
// double reads as plus or minus infinity.
double Val(std::string_view text);

// "True"/"False" in any case, or a number (non-zero is true); nullopt otherwise.
std::optional<bool> CBool(std::string_view text);

// Halves to even, the rounding of every integer conversion above.
double round_half_even(double value);

}  // namespace vocari::vb
