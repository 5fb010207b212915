#pragma once
// Coordinate values in the four precisions of conformers: float, double, long double and
// half float. Long double coordinates are kept as binary64, the representation of
// double, so values pass between double and long double arrays unchanged.
//
// Every conversion goes element by element: to float rounds to nearest, to half uses
// QZHalfFloat's constructor (a double through float), a half is read through float, and
// widening is exact.

#include <cstddef>
#include <type_traits>

#include "platform/half_float.h"

namespace QZChem {

// The type a coordinate array of precision T holds.
template <class T>
struct QZCoordStorage {
  using type = T;
};
template <>
struct QZCoordStorage<long double> {
  using type = double;
};

// One coordinate value converted by the rules above.
template <class To, class From>
To QZCoordCast(From value) {
  using QZPlatform::QZHalfFloat;
  if constexpr (std::is_same_v<To, From>) {
    return value;
  } else if constexpr (std::is_same_v<From, QZHalfFloat>) {
    return QZCoordCast<To>(QZPlatform::QZHalfToFloat(value));
  } else if constexpr (std::is_same_v<To, QZHalfFloat>) {
    if constexpr (std::is_same_v<From, float>)
      return QZHalfFloat(value);
    else
      return QZHalfFloat(static_cast<double>(value));
  } else {
    return static_cast<To>(value);
  }
}

// count values converted from in to out.
template <class To, class From>
void QZConvertCoords(To* out, const From* in, std::size_t count) {
  if constexpr (std::is_same_v<To, QZPlatform::QZHalfFloat> &&
                (std::is_same_v<From, float> || std::is_same_v<From, double>))
    QZPlatform::QZToHalfFloats(out, in, count);
  else
    for (std::size_t i = 0; i < count; ++i) out[i] = QZCoordCast<To>(in[i]);
}

// The named conversions of coordinate arrays (count values each).
void QZConvertDoubleToFloat(float* out, const double* in, std::size_t count);
void QZConvertFloatToDouble(double* out, const float* in, std::size_t count);
void QZCopyDoubles(long double* out, const double* in, std::size_t count);
void QZCopyDoubles(double* out, const long double* in, std::size_t count);
void QZConvertFloatToHalf(QZPlatform::QZHalfFloat* out, const float* in, std::size_t count);
void QZConvertDoubleToHalf(QZPlatform::QZHalfFloat* out, const double* in, std::size_t count);
void QZCopyHalfFloats(QZPlatform::QZHalfFloat* out, const QZPlatform::QZHalfFloat* in, std::size_t count);

}  // namespace QZChem
