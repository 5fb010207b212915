#pragma once

#include <string>

namespace QZSystem {

// printf into a std::string of any length. A null format gives "". When the
// text cannot be held a Warning is issued and the result is "".
std::string QZStringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace QZSystem
