#pragma once

#include <cstddef>
#include <cstdint>

namespace QZPlatform {

// An IEEE 754 binary16 number: sign bit 15, exponent bits 14-10 (bias 15),
// fraction bits 9-0. A plain value type, copied bit for bit.
//
// Conversion from float rounds on the first dropped bit (halfway cases away
// from zero), turns overflow into infinity while raising the floating-point
// overflow flag, and keeps NaNs NaN.
class QZHalfFloat {
 public:
  constexpr QZHalfFloat() noexcept = default;
  explicit QZHalfFloat(float value) noexcept;
  // Rounded to float first, then converted as a float.
  explicit QZHalfFloat(double value) noexcept;
  explicit QZHalfFloat(int value) noexcept;

  static constexpr QZHalfFloat FromBits(std::uint16_t bits) noexcept {
    QZHalfFloat half;
    half.bits_ = bits;
    return half;
  }
  constexpr std::uint16_t Bits() const noexcept { return bits_; }

 private:
  std::uint16_t bits_ = 0;
};

// The exact value of a half as a float.
float QZHalfToFloat(QZHalfFloat half) noexcept;

// count values converted in one pass, each exactly as the constructor of its type does.
void QZToHalfFloats(QZHalfFloat* out, const float* in, std::size_t count) noexcept;
void QZToHalfFloats(QZHalfFloat* out, const double* in, std::size_t count) noexcept;

}  // namespace QZPlatform
