#include "platform/half_float.h"

#include <bit>
#include <cfenv>

namespace QZPlatform {
namespace {

// The half of a float (as bits) whose half is normal, as coordinates mostly are; 0, which
// is no normal half, for any other. Adding the first dropped bit in rounds, a carry out
// of the fraction landing in the exponent; one past the largest half is an overflow.
std::uint16_t NormalHalfBits(std::uint32_t i) noexcept {
  const std::uint32_t magnitude = i & 0x7fffffffu;
  const std::uint32_t h = (magnitude - (112u << 23) + 0x00001000u) >> 13;
  // Both tests as numbers, without a branch, so that loops over values vectorise.
  const std::uint32_t normal = std::uint32_t{magnitude >= (113u << 23)} & std::uint32_t{h < 0x7c00u};
  return static_cast<std::uint16_t>((((i >> 16) & 0x8000u) | h) & (0u - normal));
}

std::uint16_t FloatToHalfBits(float value) noexcept {
  const std::uint32_t i = std::bit_cast<std::uint32_t>(value);
  if (const std::uint16_t normal = NormalHalfBits(i); normal != 0) return normal;
  const std::uint32_t s = (i >> 16) & 0x8000u;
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

namespace {

// Normal halves in one pass, which vectorises; then any other value the long way.
template <class F>
void ToHalfFloats(QZHalfFloat* out, const F* in, std::size_t count) noexcept {
  unsigned others = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t bits = NormalHalfBits(std::bit_cast<std::uint32_t>(static_cast<float>(in[i])));
    out[i] = QZHalfFloat::FromBits(bits);
    others |= static_cast<unsigned>(bits == 0);
  }
  if (others != 0)
    for (std::size_t i = 0; i < count; ++i)
      if (out[i].Bits() == 0) out[i] = QZHalfFloat::FromBits(FloatToHalfBits(static_cast<float>(in[i])));
}

}  // namespace

void QZToHalfFloats(QZHalfFloat* out, const float* in, std::size_t count) noexcept { ToHalfFloats(out, in, count); }

void QZToHalfFloats(QZHalfFloat* out, const double* in, std::size_t count) noexcept { ToHalfFloats(out, in, count); }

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
