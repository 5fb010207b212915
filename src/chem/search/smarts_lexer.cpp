#include "chem/search/internal/smarts_lexer.h"

#include <array>
#include <cstring>

#include "chem/model/elements.h"

namespace QZChem {

namespace {

// The highest atomic number whose symbol the dialect reads (Rg).
constexpr int kLastSmartsElement = 111;

// Atomic numbers by symbol: row = uppercase first letter, column 0 for a one-letter
// symbol and 1 + (second letter - 'a') for a two-letter one.
class SymbolTable {
 public:
  SymbolTable() {
    for (int z = 2; z <= kLastSmartsElement; ++z) {
      const char* symbol = QZGetAtomicSymbol(static_cast<unsigned>(z));
      const std::size_t length = std::strlen(symbol);
      if (length == 1) {
        table_[Row(symbol[0])][0] = static_cast<std::uint8_t>(z);
      } else if (length == 2) {
        table_[Row(symbol[0])][1 + (symbol[1] - 'a')] = static_cast<std::uint8_t>(z);
      }
    }
  }

  int OneLetter(char first) const { return IsUpper(first) ? table_[Row(first)][0] : 0; }
  int TwoLetter(char first, char second) const {
    return IsUpper(first) && IsLower(second) ? table_[Row(first)][1 + (second - 'a')] : 0;
  }

 private:
  static bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
  static bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
  static std::size_t Row(char upper) { return static_cast<std::size_t>(upper - 'A'); }

  std::array<std::array<std::uint8_t, 27>, 26> table_{};
};

const SymbolTable& Symbols() {
  static const SymbolTable table;
  return table;
}

QZSmartsElement Make(int atomicNum, bool aromatic, unsigned length) {
  QZSmartsElement element;
  element.atomicNum = atomicNum;
  element.aromatic = aromatic;
  element.length = length;
  return element;
}

// The aromatic symbols; the two-letter ones are tried first.
QZSmartsElement PeekAromatic(const QZSmartsCursor& cursor, bool twoLetter) {
  const char first = cursor.Peek();
  if (twoLetter) {
    const char second = cursor.Peek(1);
    if (first == 'a' && second == 's') return Make(33, true, 2);
    if (first == 's' && second == 'e') return Make(34, true, 2);
    if (first == 's' && second == 'i') return Make(14, true, 2);
    if (first == 't' && second == 'e') return Make(52, true, 2);
  }
  switch (first) {
    case 'c': return Make(6, true, 1);
    case 'n': return Make(7, true, 1);
    case 'o': return Make(8, true, 1);
    case 'p': return Make(15, true, 1);
    case 's': return Make(16, true, 1);
    default: return {};
  }
}

}  // namespace

QZSmartsNumber QZReadSmartsNumber(QZSmartsCursor& cursor, std::int64_t max, std::int64_t& value) {
  if (!cursor.AtDigit()) return QZSmartsNumber::None;
  const std::size_t start = cursor.Pos();
  std::int64_t number = 0;
  bool tooLarge = false;
  while (cursor.AtDigit()) {
    const int digit = cursor.Peek() - '0';
    // Keep reading the digits so the whole number is one token, but stop growing it
    // once it is past the maximum (max is far below INT64_MAX / 10).
    if (!tooLarge) {
      number = number * 10 + digit;
      if (number > max) tooLarge = true;
    }
    cursor.Advance();
  }
  if (tooLarge) {
    cursor.SetPos(start);
    return QZSmartsNumber::TooLarge;
  }
  value = number;
  return QZSmartsNumber::Ok;
}

QZSmartsElement QZPeekBracketElement(const QZSmartsCursor& cursor) {
  const SymbolTable& symbols = Symbols();
  const char first = cursor.Peek();
  if (const int z = symbols.TwoLetter(first, cursor.Peek(1)); z != 0) return Make(z, false, 2);
  if (first != 'H') {
    if (const int z = symbols.OneLetter(first); z != 0) return Make(z, false, 1);
  }
  return PeekAromatic(cursor, true);
}

QZSmartsElement QZPeekOrganicElement(const QZSmartsCursor& cursor) {
  const char first = cursor.Peek();
  const char second = cursor.Peek(1);
  switch (first) {
    case 'B': return second == 'r' ? Make(35, false, 2) : Make(5, false, 1);
    case 'C': return second == 'l' ? Make(17, false, 2) : Make(6, false, 1);
    case 'N': return Make(7, false, 1);
    case 'O': return Make(8, false, 1);
    case 'P': return Make(15, false, 1);
    case 'S': return Make(16, false, 1);
    case 'F': return Make(9, false, 1);
    case 'I': return Make(53, false, 1);
    default: return PeekAromatic(cursor, false);
  }
}

bool QZSmartsSymbolIsAliphatic(int atomicNum) {
  switch (atomicNum) {
    case 6: case 7: case 8: case 15: case 16: case 33: case 34: case 52: return true;
    default: return false;
  }
}

}  // namespace QZChem
