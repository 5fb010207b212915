/*
 * Turns the text fields of MDL connection-table lines into numbers and translates their numeric
 * codes to and from model values. Callers cut a field out by column, then parse it with the
 * lenient integer reader or a decimal reader. For coordinates the reader tries the strict column
 * layout first and the free form second, and warns only when both give nothing. Each of the two
 * constant tables is searched in both directions, so reading and writing share one set of codes.
 * The functions keep no state between calls.
 */
#include "chem/formats/mdl_layout.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <string>

#include "chem/model/mdl_bond_stereo_marks.h"
#include "system/string_convert.h"

namespace QZChem {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsTokenBlank(char c) { return c == ' ' || c == '\t'; }

// The charge codes of the atom line; every code not listed is ignored.
struct ChargeCode {
  int code;
  int charge;
  bool doubletRadical;
};
// Codes are unique but charge 0 stands twice, for codes 0 and 4, so a search by charge must skip
// the doublet radical row.
constexpr ChargeCode kChargeCodes[] = {
    {0, 0, false},  {1, 3, false},  {2, 2, false},  {3, 1, false},  {4, 0, true},
    {5, -1, false}, {6, -2, false}, {7, -3, false}, {-1, 5, false},
};

// The bond stereo codes: the bond order they belong to, the V2000 stereo field, the
// V3000 CFG value and the mark.
struct StereoCode {
  unsigned order;
  int v2000;
  int v3000;
  int mark;
};
// A code means something only together with its order: V3000 value 2 is Wavy on a single bond and
// DoubleEither on a double bond.
constexpr StereoCode kStereoCodes[] = {
    {1, 0, 0, QZMDLBondMark::None}, {1, 1, 1, QZMDLBondMark::Wedge}, {1, 4, 2, QZMDLBondMark::Wavy},
    {1, 6, 3, QZMDLBondMark::Hash}, {2, 0, 0, QZMDLBondMark::None},  {2, 3, 2, QZMDLBondMark::DoubleEither},
};
// A double bond written with the single bond's "either" code is read as its own.
constexpr int kDoubleEitherMisused = 4;

}  // namespace

int QZMDLColumnInt(std::string_view field) {
  long long value = 0;
  bool negative = false;
  for (const char c : field) {
    if (IsDigit(c)) {
      // The test comes before the multiplication, so value stays below about 2.2e10 and cannot
      // overflow long long. "99999999999" stops growing at 9999999999 and is then clamped to
      // 2147483647.
      if (value < INT_MAX) value = value * 10 + (c - '0');
    } else if (c == '-') {
      negative = true;
    }
  }
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

float QZMDLColumnDecimal(std::string_view field) { return QZMDLLaidOutDecimal(field).value_or(0.0f); }

// Looks at the first 10 characters only. "   -1.5000" gives fraction 0.5, then whole 1 from column
// 5, and the '-' in column 4 ends the scan: -1.5. The sign is applied to the sum, so "   -0.5000"
// keeps its minus.
std::optional<float> QZMDLLaidOutDecimal(std::string_view field) {
  constexpr std::size_t kWidth = 10;
  constexpr std::size_t kPoint = 5;  // column 6
  if (field.size() < kWidth || field[kPoint] != '.') return std::nullopt;
  double fraction = 0.0;
  double place = 0.1;
  for (std::size_t i = kPoint + 1; i < kWidth; ++i, place /= 10.0) {
    if (!IsDigit(field[i])) return std::nullopt;
    fraction += (field[i] - '0') * place;
  }
  double whole = 0.0;
  double weight = 1.0;
  bool negative = false;
  for (std::size_t i = kPoint; i-- > 0; weight *= 10.0) {
    const char c = field[i];
    // What stands left of the blank is not examined: "12 34.5000" reads as 34.5.
    if (c == ' ') break;
    if (c == '-') {
      negative = true;
      break;
    }
    if (!IsDigit(c)) return std::nullopt;
    whole += (c - '0') * weight;
  }
  const double value = whole + fraction;
  return static_cast<float>(negative ? -value : value);
}

// The grammar is checked by hand before the conversion, so "inf", "nan" or hexadecimal text gives
// nothing.
std::optional<float> QZMDLFreeDecimal(std::string_view field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view text = field.substr(first, field.find_last_not_of(' ') - first + 1);
  // [+-] digits [. digits] or [+-] . digits, then [eE [+-] digits]: nothing else.
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point are counted together: "5." and ".5" pass, "." and "+" do
  // not.
  if (mantissa == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0.0;
  // The finite test is made on the float: "1e39" fits a double but not a float, and gives nothing.
  if (!QZSystem::QZStringToDouble(std::string(text), value) || !std::isfinite(static_cast<float>(value)))
    return std::nullopt;
  return static_cast<float>(value);
}

std::optional<std::string_view> QZMDLField(std::string_view line, unsigned column, unsigned width) {
  // Column 0 would wrap around in the unsigned subtraction. A field at column 40 of width 3 needs
  // a line of at least 42 characters. The returned view points into the caller's line.
  if (column == 0 || line.size() < static_cast<std::size_t>(column) - 1 + width) return std::nullopt;
  return line.substr(column - 1, width);
}

std::optional<int> QZMDLReadColumnInt(std::string_view line, unsigned column, unsigned width) {
  const std::optional<std::string_view> field = QZMDLField(line, column, width);
  if (!field) return std::nullopt;
  return QZMDLColumnInt(*field);
}

// Nothing means only that the line is too short; a field that is present but badly laid out reads
// as 0.
std::optional<float> QZMDLReadColumnDecimal(std::string_view line, unsigned column) {
  const std::optional<std::string_view> field = QZMDLField(line, column, 10);
  if (!field) return std::nullopt;
  return QZMDLColumnDecimal(*field);
}

std::vector<int> QZMDLTokenInts(std::string_view text) {
  std::vector<int> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsTokenBlank(text[pos])) ++pos;
    const std::size_t begin = pos;
    while (pos < text.size() && !IsTokenBlank(text[pos])) ++pos;
    // A token without digits still adds a 0, so later values keep their places in the (atom,
    // value) pairs. "  2   1  -1   3   1" gives 2, 1, -1, 3, 1.
    if (pos > begin) out.push_back(QZMDLColumnInt(text.substr(begin, pos - begin)));
  }
  return out;
}

std::optional<QZMDLCharge> QZMDLChargeFromCode(int code) {
  for (const ChargeCode& entry : kChargeCodes)
    if (entry.code == code) return QZMDLCharge{entry.charge, entry.doubletRadical};
  return std::nullopt;
}

std::optional<int> QZMDLCodeFromCharge(int charge) {
  for (const ChargeCode& entry : kChargeCodes)
    if (!entry.doubletRadical && entry.charge == charge) return entry.code;
  return std::nullopt;
}

unsigned QZMDLBondOrderFromType(int type) {
  if (type >= 1 && type <= 4) return static_cast<unsigned>(type);
  return type >= 5 && type <= 8 ? 1 : 0;
}

std::optional<int> QZMDLMarkFromBondStereoCode(unsigned order, int code) {
  // Handled outside the table, so DoubleEither has one V2000 code there and is written back as 3.
  if (order == 2 && code == kDoubleEitherMisused) return QZMDLBondMark::DoubleEither;
  for (const StereoCode& entry : kStereoCodes)
    if (entry.order == order && entry.v2000 == code) return entry.mark;
  return std::nullopt;
}

std::optional<int> QZMDLMarkFromV3000Config(unsigned order, int config) {
  for (const StereoCode& entry : kStereoCodes)
    if (entry.order == order && entry.v3000 == config) return entry.mark;
  return std::nullopt;
}

int QZMDLBondStereoCodeFromMark(unsigned order, int mark) {
  for (const StereoCode& entry : kStereoCodes)
    if (entry.order == order && entry.mark == mark) return entry.v2000;
  return 0;
}

}  // namespace QZChem
