/*
 * Reads fixed-width integer fields leniently and uses that to take the atom count from a header
 * line.
 */
#include "chem/io/macromodel_header.h"

#include <algorithm>
#include <climits>

namespace QZChem {

int QZParseFixedInt(std::string_view text, std::size_t width) {
  text = text.substr(0, std::min(width, text.size()));
  long long value = 0;
  bool negative = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Capped at every digit, so value * 10 + 9 fits in long long however wide the field is.
      value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    } else if (c == '-') {
      negative = true;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

std::optional<unsigned> QZMacroModelAtomCount(std::string_view header) {
  if (header.size() < 6) return std::nullopt;
  return static_cast<unsigned>(QZParseFixedInt(header.substr(1, 5), 5));
}

}  // namespace QZChem
