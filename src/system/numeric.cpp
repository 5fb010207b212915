/*
 * Formats range-error messages; neither function compares the value with the bound.
 */
#include "system/numeric.h"

#include "system/string_convert.h"

namespace QZSystem {

// Value -200 with minimum -128 gives "(int)-200 is less than the minimum (char)-128".
std::string QZRangeCheckLessText(signed char minimum, int value) {
  return "(int)" + QZToString(value, 10) + " is less than the minimum (char)" + QZToString(int{minimum}, 10);
}

std::string QZRangeCheckGreaterText(signed char maximum, int value) {
  return "(int)" + QZToString(value, 10) + " is greater than the maximum (char)" + QZToString(int{maximum}, 10);
}

}  // namespace QZSystem
