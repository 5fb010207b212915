/*
 * Looks up atomic numbers by element symbol in a table filled on first use from QZGetAtomicSymbol.
 * One lookup takes separate letters, the other reads from text and reports the characters used;
 * both answer 0 for an empty slot.
 */
#include "chem/smiles/element_token.h"

#include <array>
#include <cstdint>

#include "chem/model/elements.h"

namespace QZChem {

namespace {

// Atomic numbers by first letter (A-Z) and second letter (a-z, or slot 26 for none).
struct SymbolTable {
  std::array<std::array<std::uint8_t, 27>, 26> number{};

  SymbolTable() {
    for (unsigned z = 1; z <= QZMaxAtomicNum; ++z) {
      const char* symbol = QZGetAtomicSymbol(z);
      const char first = symbol[0];
      if (first < 'A' || first > 'Z') continue;
      const char second = symbol[1];
      if (second == '\0')
        number[first - 'A'][26] = static_cast<std::uint8_t>(z);
      else if (second >= 'a' && second <= 'z' && symbol[2] == '\0')
        number[first - 'A'][second - 'a'] = static_cast<std::uint8_t>(z);
    }
  }
};

const SymbolTable& Table() {
  static const SymbolTable table;
  return table;
}

}  // namespace

unsigned QZElementFromSymbolLetters(char upper, char lower) {
  if (upper < 'A' || upper > 'Z') return 0;
  if (lower == '\0') return Table().number[upper - 'A'][26];
  if (lower < 'a' || lower > 'z') return 0;
  return Table().number[upper - 'A'][lower - 'a'];
}

unsigned QZReadElementSymbol(const char* text, unsigned* length) {
  unsigned dummy = 0;
  unsigned& len = length != nullptr ? *length : dummy;
  len = 0;
  if (text == nullptr) return 0;
  const char upper = text[0];
  if (upper < 'A' || upper > 'Z') return 0;
  const SymbolTable& table = Table();
  const char lower = text[1];
  if (lower >= 'a' && lower <= 'z') {
    if (const unsigned z = table.number[upper - 'A'][lower - 'a']; z != 0) {
      len = 2;
      return z;
    }
  }
  // An unknown pair falls back to its first letter: "Cx" gives carbon with length 1 and leaves the
  // "x" to the caller.
  const unsigned z = table.number[upper - 'A'][26];
  if (z != 0) len = 1;
  return z;
}

}  // namespace QZChem
