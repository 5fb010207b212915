/*
 * Pins the conversions between text and numbers or bools in both directions. Formatting functions
 * leave the output string alone when they refuse a format or radix, while the parsing functions
 * write 0 or false on failure. The tests therefore fill the output with another value first, so
 * that both an unwanted write and a missing one show. The QZToString forms return the text
 * directly and give an empty string on refusal.
 */
#include "system/string_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace QZSystem {
namespace {

TEST(StringConvertTest, DoubleToString) {
  std::string out = "keep";
  EXPECT_TRUE(QZDoubleToString(2.5, out, 'f', 3));
  EXPECT_EQ(out, "2.500");
  // Precision 0 does not mean no decimals: it gives printf's default of six.
  EXPECT_TRUE(QZDoubleToString(2.5, out, 'f', 0));
  EXPECT_EQ(out, "2.500000");
  EXPECT_TRUE(QZDoubleToString(1234.5, out, 'E', 2));
  EXPECT_EQ(out, "1.23E+03");
  EXPECT_TRUE(QZDoubleToString(0.0001, out, 'g', 0));
  EXPECT_EQ(out, "0.0001");
  out = "keep";
  EXPECT_FALSE(QZDoubleToString(2.5, out, 'd', 3));
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(QZToString(2.5, 'x', 1), "");
  EXPECT_EQ(QZToString(0.25f, 'f', 2), "0.25");
}

TEST(StringConvertTest, IntegersToText) {
  // The minimum of int64_t is here because its magnitude does not fit in the signed type, so
  // simply negating it would overflow.
  const struct {
    std::int64_t value;
    int radix;
    const char* text;
  } cases[] = {
      {-255, 16, "-ff"},
      {0, 10, "0"},
      {-2147483648LL, 10, "-2147483648"},
      {std::numeric_limits<std::int64_t>::min(), 10, "-9223372036854775808"},
      {35, 36, "z"},
      {5, 2, "101"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(QZIntToString(c.value, out, c.radix));
    EXPECT_EQ(out, c.text);
  }
  std::string out;
  EXPECT_TRUE(QZUIntToString(std::numeric_limits<std::uint64_t>::max(), out, 16));
  EXPECT_EQ(out, "ffffffffffffffff");
  EXPECT_EQ(QZToString(-200, 10), "-200");
  EXPECT_EQ(QZToString(4294967295u, 10), "4294967295");
  EXPECT_EQ(QZBoolToString(true), "true");
  EXPECT_EQ(QZBoolToString(false), "false");
}

TEST(StringConvertTest, RadixOutsideTwoToThirtySixIsRefused) {
  std::string out = "keep";
  EXPECT_FALSE(QZIntToString(100, out, 37));
  EXPECT_FALSE(QZUIntToString(100, out, 1));
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(QZToString(5, 0), "");
}

TEST(StringConvertTest, StringToIntAcceptanceRules) {
  // Blanks and tabs around the number are accepted, but not a newline, nor a blank after the sign.
  // Letters count as digits in either case, so "zZ" in radix 36 is 35 * 36 + 35 = 1295. The last
  // text holds a null character within its length, which must not end the parse early.
  const struct {
    std::string text;
    int radix;
    bool ok;
    int value;
  } cases[] = {
      {" -42\t", 10, true, -42},
      {"+7", 10, true, 7},
      {"-2147483648", 10, true, -2147483647 - 1},
      {"2147483647", 10, true, 2147483647},
      {"Ff", 16, true, 255},
      {"zZ", 36, true, 35 * 36 + 35},
      {"- 42", 10, false, 0},
      {"42x", 10, false, 0},
      {"42\n", 10, false, 0},
      {"2147483648", 10, false, 0},
      {"-2147483649", 10, false, 0},
      {"99999999999999999999999", 10, false, 0},
      {"", 10, false, 0},
      {"   ", 10, false, 0},
      {"-", 10, false, 0},
      {"12", 2, false, 0},
      {"g", 16, false, 0},
      {std::string("4\0", 2), 10, false, 0},
  };
  for (const auto& c : cases) {
    // Not an expected value in the table, so a refused text must really have set the output to 0.
    int out = 123;
    EXPECT_EQ(QZStringToInt(c.text, out, c.radix), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
  }
}

TEST(StringConvertTest, StringToUIntAcceptanceRules) {
  unsigned int out = 1;
  EXPECT_TRUE(QZStringToUInt("4294967295", out, 10));
  EXPECT_EQ(out, 4294967295u);
  EXPECT_FALSE(QZStringToUInt("4294967296", out, 10));
  EXPECT_EQ(out, 0u);
  // A minus sign is refused, not wrapped to a large value as strtoul would do.
  EXPECT_FALSE(QZStringToUInt("-1", out, 10));
  EXPECT_TRUE(QZStringToUInt(" +10 ", out, 16));
  EXPECT_EQ(out, 16u);
}

TEST(StringConvertTest, StringToDoubleAcceptanceRules) {
  // Trailing white space has its own rule: a newline directly after the number is refused, yet
  // accepted once a blank or tab comes before it. Blanks alone give 0 with success, but the empty
  // text fails.
  const struct {
    std::string text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},
      {"1.5 ", true, 1.5},
      {"1.5 \n", true, 1.5},
      {"1.5\t\n \n", true, 1.5},
      {"  -2e3", true, -2000},
      {"0x10", true, 16},
      {"  ", true, 0},
      {"1.5\n", false, 0},
      {"1.5x", false, 0},
      {"1.5 x", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {std::string("1.5\0", 4), false, 0},
  };
  for (const auto& c : cases) {
    double out = 123;
    EXPECT_EQ(QZStringToDouble(c.text, out), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(out, c.value) << '"' << c.text << '"';
    // The float version must accept and refuse the same texts as the double version.
    float f = 123;
    EXPECT_EQ(QZStringToFloat(c.text, f), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(f, static_cast<float>(c.value)) << '"' << c.text << '"';
  }
  double out = 0;
  EXPECT_TRUE(QZStringToDouble("inf", out));
  EXPECT_TRUE(std::isinf(out));
}

TEST(StringConvertTest, StringToBool) {
  const struct {
    const char* text;
    bool ok;
    bool value;
  } cases[] = {
      {"YES", true, true}, {"On", true, true},   {"t", true, true},    {"1", true, true},
      {"Off", true, false}, {"0", true, false},  {"N", true, false},   {"false", true, false},
      {"2", false, false},  {"yess", false, false}, {"", false, false}, {" yes", false, false},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected value proves that the function writes its output,
    // also when it refuses the text.
    bool out = !c.value;
    EXPECT_EQ(QZStringToBool(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

}  // namespace
}  // namespace QZSystem
