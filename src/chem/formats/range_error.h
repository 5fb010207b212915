#pragma once
// The text of a value above its allowed maximum, as format readers report it.

#include <string>

namespace QZChem {

// "(int)200 is greater than the maximum (int)127" for 200 and 127.
std::string QZFormatRangeError(int value, int maximum);

}  // namespace QZChem
