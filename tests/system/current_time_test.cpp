/*
 * Checks that QZCurrentTime succeeds and fills a std::tm with a plausible date.
 */
#include "system/current_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace QZSystem {
namespace {

TEST(CurrentTimeTest, FillsTheLocalTime) {
  std::tm when{};
  // An impossible present year, so an unfilled structure fails below.
  when.tm_year = -1;
  ASSERT_TRUE(QZCurrentTime(when));
  EXPECT_GE(when.tm_year + 1900, 2024);
  EXPECT_GE(when.tm_mon, 0);
  EXPECT_LE(when.tm_mon, 11);
  EXPECT_GE(when.tm_mday, 1);
}

}  // namespace
}  // namespace QZSystem
