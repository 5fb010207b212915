/*
 * Pins the exact text that the number formatters give for coordinates, decimals-limited values and
 * cell angles, so a change of even one digit fails.
 */
#include "chem/cif/internal/cif_numbers.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "chem/cif/crystal_records.h"

namespace QZChem::Cif {
namespace {

TEST(CifNumbersTest, Texts) {
  // Coordinates of single-precision molecules without the noise of their double
  // value; double-precision ones to their own shortest text.
  EXPECT_EQ(StoredCoordinateText(4.231f), "4.231");
  EXPECT_EQ(StoredCoordinateText(-0.71f), "-0.71");
  EXPECT_EQ(StoredCoordinateText(0.0), "0");
  EXPECT_EQ(StoredCoordinateText(-12345.5), "-12345.5");
  EXPECT_EQ(StoredCoordinateText(0.1), "0.1");
  EXPECT_EQ(StoredCoordinateText(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(StoredCoordinateText(2.5e-7f), "2.5e-07");
  EXPECT_EQ(ShortestNumberText(10.1234567), "10.1234567");
  EXPECT_EQ(ShortestNumberText(3e20), "3e+20");

  // The second argument caps the decimals and trailing zeros are dropped: 0.5 with three decimals
  // stays 0.5, not 0.500.
  EXPECT_EQ(FixedText(0.5, 3), "0.5");
  EXPECT_EQ(FixedText(2.0, 3), "2");
  EXPECT_EQ(FixedText(3.35e-24, 4), "0");
  // A negative value that rounds to zero must lose its sign.
  EXPECT_EQ(FixedText(-3.35e-24, 4), "0");
  EXPECT_EQ(FixedText(-0.04999, 2), "-0.05");

  // Angles go in as radians and come out in degrees.
  EXPECT_EQ(CellAngleText(std::numbers::pi / 2), "90");
  EXPECT_EQ(CellAngleText(93.021 * kCifRadiansPerDegree), "93.021");
  EXPECT_EQ(CellAngleText(120 * kCifRadiansPerDegree), "120");
}

}  // namespace
}  // namespace QZChem::Cif
