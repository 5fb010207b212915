/*
 * Non-template functions over QZConvertCoords; the element types are deduced from the pointers, so
 * the signature alone picks the conversion.
 */
#include "chem/model/coord_convert.h"

namespace QZChem {

void QZConvertDoubleToFloat(float* out, const double* in, std::size_t count) { QZConvertCoords(out, in, count); }

void QZConvertFloatToDouble(double* out, const float* in, std::size_t count) { QZConvertCoords(out, in, count); }

void QZCopyDoubles(long double* out, const double* in, std::size_t count) { QZConvertCoords(out, in, count); }

void QZCopyDoubles(double* out, const long double* in, std::size_t count) { QZConvertCoords(out, in, count); }

void QZConvertFloatToHalf(QZPlatform::QZHalfFloat* out, const float* in, std::size_t count) {
  QZConvertCoords(out, in, count);
}

void QZConvertDoubleToHalf(QZPlatform::QZHalfFloat* out, const double* in, std::size_t count) {
  QZConvertCoords(out, in, count);
}

// Source and destination types match, so QZCoordCast returns each value as it stands, without a
// detour through float.
void QZCopyHalfFloats(QZPlatform::QZHalfFloat* out, const QZPlatform::QZHalfFloat* in, std::size_t count) {
  QZConvertCoords(out, in, count);
}

}  // namespace QZChem
