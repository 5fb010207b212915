/*
 * Checks which floating-point values count as non-finite, extremes and negative zero included, and
 * the wording that reports an integer below a minimum.
 */
#include "system/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace QZSystem {
namespace {

TEST(NumericTest, NonFiniteIsNanOrInfinity) {
  EXPECT_FALSE(QZIsNonFinite(std::numeric_limits<double>::max()));
  EXPECT_FALSE(QZIsNonFinite(std::numeric_limits<float>::denorm_min()));
  EXPECT_FALSE(QZIsNonFinite(-0.0));
  EXPECT_TRUE(QZIsNonFinite(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(QZIsNonFinite(-std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(QZIsNonFinite(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(QZIsNonFinite(std::numeric_limits<float>::signaling_NaN()));
}

TEST(NumericTest, RangeCheckLessText) {
  // The minimum comes first in the call but last in the text, and -200 is printed as an int,
  // unwrapped.
  EXPECT_EQ(QZRangeCheckLessText(-128, -200), "(int)-200 is less than the minimum (char)-128");
  EXPECT_EQ(QZRangeCheckLessText(0, -1), "(int)-1 is less than the minimum (char)0");
}

}  // namespace
}  // namespace QZSystem
