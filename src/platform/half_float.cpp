#include "platform/half_float.h"

#include <bit>
#include <cfenv>

namespace QZPlatform {
namespace {

std::uint16_t FloatToHalfBits(float value) noexcept {
  const std::uint32_t i = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t s = (i >> 16) & 0x8000u;
  // Float exponents 113 to 142 give normal halves, as coordinates mostly do. Adding the
  // first dropped bit in rounds; a carry out of the fraction lands in the exponent, and
  // one past the largest half is the overflow below.
  const std::uint32_t magnitude = i & 0x7fffffffu;
  if (magnitude - (113u << 23) < (30u << 23)) {
    const std::uint32_t h = (magnitude - (112u << 23) + 0x00001000u) >> 13;
    if (h < 0x7c00u) return static_cast<std::uint16_t>(s | h);
  }
  int e = static_cast<int>((i >> 23) & 0xffu) - 112;
  std::uint32_t m = i & 0x007fffffu;

  if (e <= 0) {
    // Below the smallest normal half: a subnormal, or a signed zero when even
    // rounding cannot reach the smallest subnormal.
    if (e < -10) return static_cast<std::uint16_t>(s);
    m |= 0x00800000u;
    std::uint32_t t = m >> (1 - e);
    if (t & 0x00001000u) t += 0x00002000u;  // may carry into the smallest normal
    return static_cast<std::uint16_t>(s | (t >> 13));
  }
  if (e == 143) {  // infinity or NaN
    if (m == 0) return static_cast<std::uint16_t>(s | 0x7c00u);
    std::uint32_t t = m >> 13;
    if (t == 0) t = 1;  // a NaN whose payload sits in the dropped bits stays a NaN
    return static_cast<std::uint16_t>(s | 0x7c00u | t);
  }
  if (m & 0x00001000u) {
    m += 0x00002000u;
    if (m & 0x00800000u) {
      m = 0;
      ++e;
    }
  }
  if (e > 30) {
    std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
    return static_cast<std::uint16_t>(s | 0x7c00u);
  }
  return static_cast<std::uint16_t>(s | (static_cast<std::uint32_t>(e) << 10) | (m >> 13));
}

}  // namespace

QZHalfFloat::QZHalfFloat(float value) noexcept : bits_(FloatToHalfBits(value)) {}

QZHalfFloat::QZHalfFloat(double value) noexcept : bits_(FloatToHalfBits(static_cast<float>(value))) {}

QZHalfFloat::QZHalfFloat(int value) noexcept : bits_(FloatToHalfBits(static_cast<float>(value))) {}

void QZToHalfFloats(QZHalfFloat* out, const float* in, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) out[i] = QZHalfFloat::FromBits(FloatToHalfBits(in[i]));
}

void QZToHalfFloats(QZHalfFloat* out, const double* in, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) out[i] = QZHalfFloat::FromBits(FloatToHalfBits(static_cast<float>(in[i])));
}

float QZHalfToFloat(QZHalfFloat half) noexcept {
  const std::uint32_t h = half.Bits();
  const std::uint32_t s = (h & 0x8000u) << 16;
  std::uint32_t e = (h >> 10) & 0x1fu;
  std::uint32_t m = h & 0x03ffu;

  std::uint32_t bits;
  if (e == 0) {
    if (m == 0) {
      bits = s;
    } else {
      // Normalise the subnormal: value = m * 2^-24.
      int exponent = 113;  // float exponent field of 2^-14
      while ((m & 0x0400u) == 0) {
        m <<= 1;
        --exponent;
      }
      m &= 0x03ffu;
      bits = s | (static_cast<std::uint32_t>(exponent) << 23) | (m << 13);
    }
  } else if (e == 31) {
    bits = s | 0x7f800000u | (m << 13);
  } else {
    bits = s | ((e + 112) << 23) | (m << 13);
  }
  return std::bit_cast<float>(bits);
}

}  // namespace QZPlatform
