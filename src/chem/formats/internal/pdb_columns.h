#pragma once
// Fixed columns of a PDB line (and of the other fixed-column formats), numbered from 1.
// Characters past the end of a line are never read: a field of several columns is cut at
// the end of the line, and one column past the end reads as a blank.

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace QZChem::QZPDBColumns {

inline char Column(std::string_view line, std::size_t column) {
  return column <= line.size() ? line[column - 1] : ' ';
}

inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
  if (first > line.size()) return {};
  // Within the line by the test above: no checked substr on the hot path.
  const std::size_t start = first - 1;
  return {line.data() + start, std::min(count, line.size() - start)};
}

// The text after leading blanks, without a leading '+' (a '-' stays).
inline std::string_view NumberText(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  if (i < field.size() && field[i] == '+') ++i;
  return field.substr(i);
}

// The integer at the start of the field after blanks and an optional sign; 0 when there
// is none. Values beyond the int range stop at its limit.
inline int Int(std::string_view field) {
  const char* p = field.data();
  const char* const end = p + field.size();
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  if (p != end && *p == '+') ++p;
  // A field of fixed columns is short: no run of 18 characters overflows 64 bits, so the
  // digits are summed in place, as from_chars would read them.
  if (end - p <= 18) {
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    const char* const first = p;
    long long digits = 0;
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) digits = digits * 10 + d;
    if (p == first) return 0;
    const long long signedDigits = negative ? -digits : digits;
    if (signedDigits > INT_MAX) return INT_MAX;
    if (signedDigits < INT_MIN) return INT_MIN;
    return static_cast<int>(signedDigits);
  }
  const std::string_view text(p, static_cast<std::size_t>(end - p));
  long long value = 0;
  const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT_MIN : INT_MAX;
  if (error != std::errc()) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Plain decimals of at most 15 digits ("-12.345"), as coordinates are written, read
// exactly as from_chars reads them: the digits make an integer below 2^53 and the power
// of ten is exact, so one division rounds correctly. False for any other text.
inline bool PlainDecimal(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::int64_t digits = 0;
  std::ptrdiff_t count = 0;
  std::ptrdiff_t fraction = 0;
  // The digits from p on, at most 15 in all; false past that.
  const auto take = [&] {
    const char* const first = p;
    for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9; ++p) {
      if (count + (p - first) >= 15) return false;
      digits = digits * 10 + d;
    }
    count += p - first;
    return true;
  };
  if (!take() || count == 0) return false;
  if (p != end && *p == '.') {
    ++p;
    const std::ptrdiff_t whole = count;
    if (!take()) return false;
    fraction = count - whole;
  }
  if (p != end && (*p == 'e' || *p == 'E')) return false;
  const double magnitude = static_cast<double>(digits) / kPowers[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

// The real number at the start of the field, likewise; 0 when there is none.
inline double Real(std::string_view field) {
  const std::string_view text = NumberText(field);
  double value = 0.0;
  if (PlainDecimal(text, value)) return value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0.0;
}

// The same in single precision, read as such (not rounded twice through a double).
inline float Float(std::string_view field) {
  const std::string_view text = NumberText(field);
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0.0f;
}

inline int IntColumns(std::string_view line, std::size_t first, std::size_t count) {
  return Int(Columns(line, first, count));
}

inline double RealColumns(std::string_view line, std::size_t first, std::size_t count) {
  return Real(Columns(line, first, count));
}

}  // namespace QZChem::QZPDBColumns
