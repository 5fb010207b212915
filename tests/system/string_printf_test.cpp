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
    const std::string text = QZStringPrintf("%0*d", static_cast<int>(length), 1);
    ASSERT_EQ(text.size(), length);
    EXPECT_EQ(text.back(), '1');
    EXPECT_EQ(text.front(), length > 1 ? '0' : '1');
  }
}

}  // namespace
}  // namespace QZSystem
