/*
 * These tests pin down the exact bit patterns that conversion to and from 16-bit floats must
 * produce. Values go in through the QZHalfFloat constructor and are read with Bits(), or enter as
 * raw bits through FromBits() and are widened by QZHalfToFloat(). Rounding, overflow, signed
 * zeros, infinities and NaNs are checked one direction at a time, then both directions are joined
 * over all 65536 patterns.
 */
#include "platform/half_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace QZPlatform {
namespace {

float FloatOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

TEST(HalfFloatTest, FloatToHalfRoundsOnTheFirstDroppedBit) {
  const struct {
    float value;
    std::uint16_t bits;
  } cases[] = {
      {1.0f, 0x3c00},
      {-2.0f, 0xc000},
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {65504.0f, 0x7bff},                    // largest half
      {65519.0f, 0x7bff},                    // below the halfway point to 65536
      {-70000.0f, 0xfc00},                   // overflow keeps the sign
      {std::ldexp(1.0f, -14), 0x0400},       // smallest normal
      {std::ldexp(1.0f, -24), 0x0001},       // smallest subnormal
      {std::ldexp(1.0f, -25), 0x0001},       // halfway rounds away from zero
      {std::ldexp(1.0f, -26), 0x0000},
      {-std::ldexp(1.0f, -26), 0x8000},
      {1.0f + std::ldexp(1.0f, -11), 0x3c01},  // halfway: away from zero, not to even
      {std::ldexp(1023.0f, -24) + std::ldexp(1.0f, -25), 0x0400},  // subnormal rounds up into the normals
      {std::numeric_limits<float>::infinity(), 0x7c00},
      {-std::numeric_limits<float>::infinity(), 0xfc00},
      {FloatOfBits(0x7f800001u), 0x7c01},    // payload below the kept bits stays a NaN
      {FloatOfBits(0x7fc00000u), 0x7e00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QZHalfFloat(c.value).Bits(), c.bits) << "value " << c.value;
  }
}

// Exception flags are sticky, so each half of the test clears them first. 65520 lies halfway
// between 65504 and 65536; rounding away from zero takes it to infinity, while 65504 is exact and
// must leave the flag unset.
TEST(HalfFloatTest, OverflowRaisesTheOverflowFlag) {
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(QZHalfFloat(65520.0f).Bits(), 0x7c00);
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));

  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(QZHalfFloat(65504.0f).Bits(), 0x7bff);
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
}

TEST(HalfFloatTest, DoublesRoundToFloatFirst) {
  // Rounded straight to half this would be 0x3c00; through float it is halfway.
  const double value = 1.0 + std::ldexp(1.0, -11) - std::ldexp(1.0, -40);
  // A float cannot hold the 2^-40 part, so the value first becomes 1 + 2^-11, a tie for half, and
  // then goes up to 0x3c01.
  EXPECT_EQ(QZHalfFloat(value).Bits(), 0x3c01);
  EXPECT_EQ(QZHalfFloat(3).Bits(), 0x4200);
  // Halves near the top are 32 apart, so -65505 falls back to -65504.
  EXPECT_EQ(QZHalfFloat(-65505).Bits(), 0xfbff);
}

TEST(HalfFloatTest, HalfToFloatIsExact) {
  EXPECT_EQ(QZHalfToFloat(QZHalfFloat::FromBits(0x0001)), std::ldexp(1.0f, -24));
  EXPECT_EQ(QZHalfToFloat(QZHalfFloat::FromBits(0x03ff)), std::ldexp(1023.0f, -24));
  EXPECT_EQ(QZHalfToFloat(QZHalfFloat::FromBits(0x7bff)), 65504.0f);
  EXPECT_EQ(QZHalfToFloat(QZHalfFloat::FromBits(0x3c01)), 1.0f + std::ldexp(1.0f, -10));
  const float negativeZero = QZHalfToFloat(QZHalfFloat::FromBits(0x8000));
  // Negative zero compares equal to zero, so only signbit can show that the sign was kept.
  EXPECT_EQ(negativeZero, 0.0f);
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(QZHalfToFloat(QZHalfFloat::FromBits(0xfc00)), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(QZHalfToFloat(QZHalfFloat::FromBits(0x7e00))));
  EXPECT_TRUE(std::isnan(QZHalfToFloat(QZHalfFloat::FromBits(0x7c01))));
}

TEST(HalfFloatTest, EveryHalfSurvivesTheRoundTrip) {
  // The counter is wider than 16 bits because a 16-bit one would wrap at 0xffff and the loop would
  // not end.
  for (std::uint32_t bits = 0; bits <= 0xffff; ++bits) {
    const auto half = QZHalfFloat::FromBits(static_cast<std::uint16_t>(bits));
    // Comparing bits rather than values lets NaNs take part, since a NaN is unequal even to
    // itself.
    ASSERT_EQ(QZHalfFloat(QZHalfToFloat(half)).Bits(), bits) << std::hex << bits;
  }
}

}  // namespace
}  // namespace QZPlatform
