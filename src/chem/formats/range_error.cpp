#include "chem/formats/range_error.h"

namespace QZChem {

std::string QZFormatRangeError(int value, int maximum) {
  // The type is named here: the run-time type name differs from compiler to compiler.
  return "(int)" + std::to_string(value) + " is greater than the maximum (int)" + std::to_string(maximum);
}

}  // namespace QZChem
