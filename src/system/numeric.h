#pragma once

#include <cmath>
#include <string>

namespace QZSystem {

// True for NaN and for either infinity; numeric setters use it to refuse values.
inline bool QZIsNonFinite(float value) noexcept { return !std::isfinite(value); }
inline bool QZIsNonFinite(double value) noexcept { return !std::isfinite(value); }

// The message of a value found below a signed-byte minimum, for example
// "(int)-200 is less than the minimum (char)-128".
std::string QZRangeCheckLessText(signed char minimum, int value);
// The same above a signed-byte maximum: "(int)200 is greater than the maximum (char)127".
std::string QZRangeCheckGreaterText(signed char maximum, int value);

}  // namespace QZSystem
