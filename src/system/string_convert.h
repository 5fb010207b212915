#pragma once

#include <cstdint>
#include <string>

namespace QZSystem {

// Numbers and booleans to text. Radixes run from 2 to 36, with lower-case digits.

// value in printf's conversion e, f, g, E, F or G, with precision digits (0: the
// conversion's default). False, leaving out unchanged, for any other conversion.
bool QZDoubleToString(double value, std::string& out, char conversion, unsigned precision);
// The digits of value in radix, with a leading '-' when negative. False, leaving
// out unchanged, for a radix outside 2..36.
bool QZIntToString(std::int64_t value, std::string& out, int radix);
bool QZUIntToString(std::uint64_t value, std::string& out, int radix);
std::string QZBoolToString(bool value);

// The text of the conversions above, or "" when they fail.
std::string QZToString(int value, int radix);
std::string QZToString(unsigned value, int radix);
std::string QZToString(float value, char conversion, unsigned precision);
std::string QZToString(double value, char conversion, unsigned precision);

// The value of a digit in radixes up to 36: 0-9, then a-z or A-Z for 10 to 35; 99 for
// any other byte. A byte is a digit of radix r when its value is below r.
int QZDigitValue(char c);

// Text to numbers and booleans, with exact acceptance rules. Each returns true on
// success; on failure out is 0 (or false).
//
// Integers: leading blanks (space, TAB), an optional '-' (QZStringToInt only) or
// '+' directly before at least one digit of the radix (letters either case), then
// only blanks to the end. Values must fit 32 bits.
bool QZStringToInt(const std::string& text, int& out, int radix);
bool QZStringToUInt(const std::string& text, unsigned int& out, int radix);
// Anything strtod reads (in the C locale), followed by nothing, or by a blank and
// then only blanks and line feeds.
bool QZStringToFloat(const std::string& text, float& out);
bool QZStringToDouble(const std::string& text, double& out);
// "0"/"1", or (any case) yes/no, true/false, on/off, y/n, t/f.
bool QZStringToBool(const std::string& text, bool& out);

}  // namespace QZSystem
