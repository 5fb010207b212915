/*
 * Checks printf-style formatting into a std::string, with a null format giving an empty text, and
 * the messages for values outside a type's range.
 */
#include "system/string_printf.h"

#include <gtest/gtest.h>

#include <string>

namespace QZSystem {
namespace {

TEST(StringPrintfTest, FormatsShortAndLongTexts) {
  EXPECT_EQ(QZStringPrintf("%s-%03d", "id", 7), "id-007");
  EXPECT_EQ(QZStringPrintf("%s", ""), "");
  EXPECT_EQ(QZStringPrintf(nullptr), "");
  for (std::size_t length : {8191u, 8192u, 10000u, 40000u}) {
    // The * takes the width from the argument, so the text is length - 1 zeros and a final 1.
    // Checking both ends and the size catches text cut off around 8192 characters.
    const std::string text = QZStringPrintf("%0*d", static_cast<int>(length), 1);
    ASSERT_EQ(text.size(), length);
    EXPECT_EQ(text.back(), '1');
    EXPECT_EQ(text.front(), length > 1 ? '0' : '1');
  }
}

TEST(StringPrintfTest, RangeTexts) {
  EXPECT_EQ(QZInChIRangeText("int", 300, "signed char", -128, 127),
            "(int)300 is greater than the maximum (signed char)127");
  EXPECT_EQ(QZInChIRangeText("int", -200, "signed char", -128, 127),
            "(int)-200 is less than the minimum (signed char)-128");
  EXPECT_EQ(QZInChIRangeText("unsigned int", 40000, "short", 0, 32767),
            "(unsigned int)40000 is greater than the maximum (short)32767");
}

}  // namespace
}  // namespace QZSystem
