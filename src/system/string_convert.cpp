/*
 * Converts numbers and booleans to text and back. Integer output is reduced to a magnitude and a
 * sign for AppendDigits; integer input goes through ParseInteger, to which each caller passes the
 * limits of its type. The bool result reports success, and the QZToString overloads turn a failure
 * into an empty string. A failed parse leaves out at zero or false, while a formatter that rejects
 * its radix or conversion leaves out untouched.
 */
#include "system/string_convert.h"

#include <locale.h>

#include <climits>
#include <cstdlib>

#include "system/string_printf.h"

namespace QZSystem {
namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool ValidRadix(int radix) { return radix >= 2 && radix <= 36; }

// Remainders give the lowest digit first, so the buffer fills from its end: 255 in radix 16 yields
// 'f', then 'f' before it. Despite the name, the result replaces what out held.
void AppendDigits(std::uint64_t magnitude, int radix, bool negative, std::string& out) {
  char buffer[65];  // 64 binary digits and a sign
  char* end = buffer + sizeof buffer;
  char* p = end;
  const auto base = static_cast<std::uint64_t>(radix);
  // Testing after the first digit makes zero print as "0" rather than as nothing.
  do {
    *--p = kDigits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  if (negative) *--p = '-';
  out.assign(p, end);
}

// The shared integer parser: limit is the largest magnitude accepted for the
// sign found.
bool ParseInteger(const std::string& text, int radix, bool allowMinus, std::uint64_t positiveLimit,
                  std::uint64_t negativeLimit, std::uint64_t& magnitude, bool& negative) {
  magnitude = 0;
  negative = false;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && text[i] == '-') {
    if (!allowMinus) return false;
    negative = true;
    ++i;
  } else if (i < n && text[i] == '+') {
    ++i;
  }
  const std::uint64_t limit = negative ? negativeLimit : positiveLimit;
  const std::size_t firstDigit = i;
  for (; i < n; ++i) {
    const int d = QZDigitValue(text[i]);
    // Letters beyond the radix end the number just as punctuation does. No prefix is understood:
    // "0x1F" in radix 16 stops at 'x' (33) and then fails the trailing check.
    if (d >= radix) break;
    magnitude = magnitude * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    // Checking after each digit keeps magnitude within the callers' limits, all below 2^32, so the
    // next multiplication cannot wrap 64 bits. With limit 2147483647, "2147483648" passes
    // 214748364 and fails on its last digit.
    if (magnitude > limit) return false;
  }
  // Blanks or a sign without a digit are not a number.
  if (i == firstDigit) return false;
  for (; i < n; ++i)
    if (!IsBlank(text[i])) return false;
  return true;
}

// strtod in the C locale, whatever locale the host program has set.
double ParseDouble(const char* text, char** end) {
  // Created once and kept for later calls. Under a locale with a decimal comma, plain strtod would
  // stop "1.5" at the point; it serves only if newlocale fails.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return cLocale != static_cast<locale_t>(nullptr) ? strtod_l(text, end, cLocale) : std::strtod(text, end);
}

bool ConvertDouble(const std::string& text, double& out) {
  out = 0;
  if (text.empty()) return false;
  const char* begin = text.c_str();
  char* stop = nullptr;
  const double value = ParseDouble(begin, &stop);
  const std::size_t n = text.size();
  std::size_t i = static_cast<std::size_t>(stop - begin);
  // "1.5 \n" is accepted, but "1.5\n" is not, because the first character after the number must be
  // a blank. Comparing with the full size also rejects text after an embedded null character.
  if (i < n) {
    // A blank may end the number, then blanks and line feeds only.
    if (!IsBlank(text[i])) return false;
    for (++i; i < n; ++i)
      if (!IsBlank(text[i]) && text[i] != '\n') return false;
  }
  out = value;
  return true;
}

}  // namespace

int QZDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Larger than any digit value, so it fails the digit test for every radix up to 36.
  return 99;
}

bool QZDoubleToString(double value, std::string& out, char conversion, unsigned precision) {
  switch (conversion) {
    case 'e': case 'f': case 'g': case 'E': case 'F': case 'G': break;
    default: return false;
  }
  // Precision 0 asks for the conversion's default; printf reads a negative
  // precision argument that way.
  const int digits = precision == 0 ? -1 : precision > INT_MAX ? INT_MAX : static_cast<int>(precision);
  switch (conversion) {
    case 'e': out = QZStringPrintf("%.*e", digits, value); break;
    case 'f': out = QZStringPrintf("%.*f", digits, value); break;
    case 'g': out = QZStringPrintf("%.*g", digits, value); break;
    case 'E': out = QZStringPrintf("%.*E", digits, value); break;
    case 'F': out = QZStringPrintf("%.*F", digits, value); break;
    // Only 'G' can arrive here, as the first switch has turned away all other letters.
    default: out = QZStringPrintf("%.*G", digits, value); break;
  }
  return true;
}

// Negative values print as a sign and magnitude in every radix, not as two's complement: -255 in
// radix 16 gives "-ff".
bool QZIntToString(std::int64_t value, std::string& out, int radix) {
  if (!ValidRadix(radix)) return false;
  // The magnitude of the most negative value, formed without overflow.
  const std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  AppendDigits(magnitude, radix, value < 0, out);
  return true;
}

bool QZUIntToString(std::uint64_t value, std::string& out, int radix) {
  if (!ValidRadix(radix)) return false;
  AppendDigits(value, radix, false, out);
  return true;
}

std::string QZBoolToString(bool value) { return value ? "true" : "false"; }

std::string QZToString(int value, int radix) {
  std::string text;
  return QZIntToString(value, text, radix) ? text : std::string();
}

std::string QZToString(unsigned value, int radix) {
  std::string text;
  return QZUIntToString(value, text, radix) ? text : std::string();
}

std::string QZToString(float value, char conversion, unsigned precision) {
  return QZToString(static_cast<double>(value), conversion, precision);
}

std::string QZToString(double value, char conversion, unsigned precision) {
  std::string text;
  return QZDoubleToString(value, text, conversion, precision) ? text : std::string();
}

bool QZStringToInt(const std::string& text, int& out, int radix) {
  out = 0;
  std::uint64_t magnitude;
  bool negative;
  // The negative limit is one larger, so that "-2147483648" is accepted while "2147483648" is not.
  if (!ParseInteger(text, radix, true, 2147483647u, 2147483648u, magnitude, negative)) return false;
  // Negated in 64 bits, because the magnitude 2147483648 does not fit an int.
  out = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

bool QZStringToUInt(const std::string& text, unsigned int& out, int radix) {
  out = 0;
  std::uint64_t magnitude;
  bool negative;
  // With minus signs disallowed even "-0" fails, and the negative limit of 0 is never consulted.
  if (!ParseInteger(text, radix, false, 4294967295u, 0, magnitude, negative)) return false;
  out = static_cast<unsigned int>(magnitude);
  return true;
}

bool QZStringToDouble(const std::string& text, double& out) { return ConvertDouble(text, out); }

bool QZStringToFloat(const std::string& text, float& out) {
  double value;
  const bool ok = ConvertDouble(text, value);
  // Defined after a failure too, since ConvertDouble sets value to 0 before anything else.
  out = static_cast<float>(value);
  return ok;
}

// The result tells whether the text was recognised, and out carries the value: "off" returns true
// with out false. Case is ignored, but blanks are not trimmed, so " yes" fails.
bool QZStringToBool(const std::string& text, bool& out) {
  out = false;
  if (text.empty()) return false;
  if (text == "0") return true;
  if (text == "1") {
    out = true;
    return true;
  }
  std::string lower = text;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "yes" || lower == "true" || lower == "on" || lower == "y" || lower == "t") {
    out = true;
    return true;
  }
  return lower == "no" || lower == "false" || lower == "off" || lower == "n" || lower == "f";
}

}  // namespace QZSystem
