#include "chem/formats/internal/pdb_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace QZChem::QZPDBColumns {
namespace {

// What from_chars reads from the field after the blanks and a '+', 0 when nothing.
double ByFromChars(std::string_view field) {
  const std::string_view text = NumberText(field);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0.0;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Plain decimals take a shorter way than from_chars; every field reads to the same bits,
// the sign of zero included, whichever way it takes.
TEST(PDBColumnsTest, RealReadsEveryFieldAsFromChars) {
  const char* const fields[] = {
      "  11.104", "-999.999", "   -0.000", "0", "-0", "+5.5", "5.", ".5", "-.5", "1e3", "1.5E-2", "12.5e",
      "1.2.3", "  -", "", "   ", "x", "9999.0009999.000", "123456789012345", "1234567890123456",
      "0.1234567890123456", "99999999999999.9", "-12.345abc", "inf", "nan", "0x1p3", "00001.250", "\t 7.25"};
  for (const char* field : fields)
    EXPECT_TRUE(SameBits(Real(field), ByFromChars(field))) << '"' << field << "\" reads " << Real(field);
  std::mt19937_64 random(11);
  for (int i = 0; i < 200000; ++i) {
    const int integer = static_cast<int>(random() % 20000) - 10000;
    const int places = static_cast<int>(random() % 7);
    std::string field = std::to_string(integer);
    if (places > 0) {
      std::string fraction = std::to_string(random() % 10000000);
      fraction.resize(static_cast<std::size_t>(places), '0');
      field += "." + fraction;
    }
    ASSERT_TRUE(SameBits(Real(field), ByFromChars(field))) << field;
    ASSERT_EQ(static_cast<float>(Real(field)), static_cast<float>(ByFromChars(field))) << field;
  }
}

// What from_chars reads as a 64-bit integer from the field after the blanks and a '+',
// held to the int range; 0 when nothing.
int IntByFromChars(std::string_view field) {
  const std::string_view text = NumberText(field);
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT_MIN : INT_MAX;
  if (error != std::errc()) return 0;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Short fields take a shorter way than from_chars and must read the same.
TEST(PDBColumnsTest, IntReadsEveryFieldAsFromChars) {
  const char* const fields[] = {
      "   42", "-7", "+12", "  -", "-", "+", "", "    ", "x1", "12x", "-0", "+-3", "--3", "\t 9", "2147483647",
      "2147483648", "-2147483648", "-2147483649", "999999999999999999", "-999999999999999999",
      "9999999999999999999", "-99999999999999999999", "12345678901234567890123", "0000000000000000012", "1 2"};
  for (const char* field : fields) EXPECT_EQ(Int(field), IntByFromChars(field)) << '"' << field << '"';
  std::mt19937_64 random(5);
  const char alphabet[] = " +-0123456789x";
  for (int i = 0; i < 200000; ++i) {
    std::string field(random() % 22, ' ');
    for (char& c : field) c = alphabet[random() % (sizeof alphabet - 1)];
    ASSERT_EQ(Int(field), IntByFromChars(field)) << '"' << field << '"';
  }
}

}  // namespace
}  // namespace QZChem::QZPDBColumns
