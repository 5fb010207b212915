#pragma once
// The value ranges of molecule documents, shared by their writer and reader, and the
// warning both give when a value is clamped into its range.

#include "system/error_handler.h"

namespace QZChem::MolJSONLimits {

inline constexpr unsigned kMaxAtno = 119;
inline constexpr unsigned kMaxImplicitH = 9;
inline constexpr unsigned kMaxIsotope = 512;
inline constexpr int kMaxCharge = 32;
inline constexpr double kMaxPartialCharge = 32.0;
inline constexpr unsigned kMaxOrder = 4;

// Clamp a charge into its range; true when it was outside. A partial charge that is
// not a number becomes the lower bound.
inline bool ClampCharge(int& charge) {
  if (charge >= -kMaxCharge && charge <= kMaxCharge) return false;
  charge = charge > kMaxCharge ? kMaxCharge : -kMaxCharge;
  return true;
}
inline bool ClampPartialCharge(double& charge) {
  if (charge >= -kMaxPartialCharge && charge <= kMaxPartialCharge) return false;
  charge = charge > kMaxPartialCharge ? kMaxPartialCharge : -kMaxPartialCharge;
  return true;
}

// "JSON: atoms[3].atno has an invalid value, using 119 instead".
inline void WarnClamped(const char* array, unsigned position, const char* member, int value) {
  QZSystem::QZGlobalErrorHandler.Warning("JSON: %s[%d].%s has an invalid value, using %d instead", array,
                                         static_cast<int>(position), member, value);
}

}  // namespace QZChem::MolJSONLimits
