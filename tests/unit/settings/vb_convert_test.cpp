/*
 * Tests the numeric text conversions. CInt and CLng take the whole string, round halves to even,
 * and reject text or values outside their range. Val reads a leading number and never fails. CBool
 * takes True or False in any case, or a number.
 */
#include "settings/vb_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace vocari::vb {
namespace {

struct IntCase {
  std::string text;
  std::optional<int32_t> expected;
};

TEST(VbConvert, CIntRoundsHalvesToEvenAndChecksTheRange) {
  // "2.5" gives 2 and "3.5" gives 4. "32767.5" rounds to 32768, one past the range, while
  // "-32768.5" rounds to the even -32768, which fits. &H and &O mean hex and octal, "&hFFFF" reads
  // as a 16-bit pattern giving -1, and "1d2" takes D as the exponent mark.
  const IntCase cases[] = {
      // clang-format off
      {"0", 0},          {"12", 12},         {" 12 ", 12},     {"\t7\t", 7},     {"+5", 5},
      {"-5", -5},        {"2.5", 2},         {"3.5", 4},       {"-2.5", -2},     {"-3.5", -4},
      {"0.5", 0},        {"1.5", 2},         {"2.51", 3},      {".5", 0},        {"5.", 5},
      {"1e3", 1000},     {"1E3", 1000},      {"1.5e1", 15},    {"25e-1", 2},     {"1d2", 100},
      {"1e-400", 0},     {"32767", 32767},   {"32767.4", 32767}, {"32767.5", std::nullopt},
      {"-32768", -32768}, {"-32768.5", -32768}, {"-32768.6", std::nullopt},
      {"40000", std::nullopt}, {"1e400", std::nullopt},
      {"&H10", 16},      {"&hFFFF", -1},     {"&H8000", -32768}, {"&O17", 15},  {"&H10000", std::nullopt},
      {"", std::nullopt}, {"   ", std::nullopt}, {"abc", std::nullopt}, {"12abc", std::nullopt},
      {"1 2", std::nullopt}, {"1e", std::nullopt}, {"--5", std::nullopt}, {".", std::nullopt},
      {"-", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"&H", std::nullopt}, {"&HXY", std::nullopt}, {"True", std::nullopt},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto result = CInt(c.text);
    // The result is widened to optional<int32_t>, so one case table serves whatever CInt returns.
    EXPECT_EQ(result ? std::optional<int32_t>(*result) : std::nullopt, c.expected) << '"' << c.text << '"';
  }
}

TEST(VbConvert, CLngHasThe32BitRange) {
  // "2147483647.5" rounds to the even 2147483648 and overflows. "&HFFFF" is 65535 here, while
  // "&HFFFFFFFF" is -1.
  const IntCase cases[] = {
      {"40000", 40000},
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483647.5", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"&HFFFF", 65535},
      {"&HFFFFFFFF", -1},
      {"1e9", 1000000000},
      {"-2.5", -2},
      {"x", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = CLng(c.text);
    EXPECT_EQ(result ? std::optional<int32_t>(*result) : std::nullopt, c.expected) << '"' << c.text << '"';
  }
}

TEST(VbConvert, ValReadsTheLeadingNumberAndNeverFails) {
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"123", 123}, {"  42abc", 42}, {"1 2 3", 123},  {"\t-\t5", -5}, {"+7", 7},     {"abc", 0},
      {"", 0},      {".5", 0.5},     {"-.5", -0.5},   {"1.2.3", 1.2}, {"1e3", 1000}, {"1e", 1},
      {"1e+", 1},   {"2D2", 200},    {"12e 2", 1200}, {"1,000", 1},   {"0x10", 0},   {"800x600", 800},
      {"\n3", 3},   {"1e-400", 0},   {"-", 0},        {"&H10", 0},    {"１２", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(Val("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Val("-1e400"), -std::numeric_limits<double>::infinity());
  // Overflow gives infinity rather than failing, also for 5000 nines.
  EXPECT_EQ(Val(std::string(5000, '9') + "x"), std::numeric_limits<double>::infinity());
}

TEST(VbConvert, CBoolTakesWordsOrNumbers) {
  const struct {
    std::string text;
    std::optional<bool> expected;
  } cases[] = {
      {"True", true},        {"false", false},   {" TRUE ", true},        {"0", false},         {"1", true},
      {"-1", true},          {"0.0", false},     {"2.5", true},           {"&H0", false},       {"1e3", true},
      {"yes", std::nullopt}, {"", std::nullopt}, {"Truex", std::nullopt}, {"on", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CBool(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
}  // namespace vocari::vb
