#pragma once

#include <string>

namespace QZSystem {

// printf into a std::string of any length. A null format gives "". When the
// text cannot be held a Warning is issued and the result is "".
std::string QZStringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text of a value outside the range of a narrower field:
// "(int)300 is greater than the maximum (signed char)127", or for a value below the
// minimum "(int)-200 is less than the minimum (signed char)-128".
std::string QZInChIRangeText(const char* sourceType, long long value, const char* targetType, long long minimum,
                             long long maximum);

}  // namespace QZSystem
