#include "chem/search/internal/smarts_lexer.h"

#include <string_view>

#include "chem/model/elements.h"

namespace QZChem {

namespace {

// The highest atomic number whose symbol the dialect reads (Rg).
constexpr unsigned kLastSmartsElement = 111;

// The dialect's elements from the symbol table: He to Rg.
int DialectElement(unsigned atomicNum) {
  return atomicNum >= 2 && atomicNum <= kLastSmartsElement ? static_cast<int>(atomicNum) : 0;
}

QZSmartsElement Make(int atomicNum, bool aromatic, unsigned length) {
  QZSmartsElement element;
  element.atomicNum = atomicNum;
  element.aromatic = aromatic;
  element.length = length;
  return element;
}

// The aromatic symbols of the dialect, the two-letter ones first: the lower-case forms
// of As, Se, Si, Te, C, N, O, P and S.
QZSmartsElement PeekAromatic(const QZSmartsCursor& cursor, bool twoLetter) {
  static constexpr std::string_view kTwoLetter[] = {"as", "se", "si", "te"};
  static constexpr std::string_view kOneLetter = "cnops";
  const char first = cursor.Peek();
  const char upper = static_cast<char>(first - 'a' + 'A');
  if (twoLetter) {
    const char second = cursor.Peek(1);
    for (const std::string_view symbol : kTwoLetter)
      if (symbol[0] == first && symbol[1] == second)
        return Make(static_cast<int>(QZElementFromSymbolLetters(upper, second)), true, 2);
  }
  if (first != '\0' && kOneLetter.find(first) != std::string_view::npos)
    return Make(static_cast<int>(QZElementFromSymbolLetters(upper, '\0')), true, 1);
  return {};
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
  const char first = cursor.Peek();
  const char second = cursor.Peek(1);
  if (second != '\0') {
    if (const int z = DialectElement(QZElementFromSymbolLetters(first, second)); z != 0) return Make(z, false, 2);
  }
  if (const int z = DialectElement(QZElementFromSymbolLetters(first, '\0')); z != 0) return Make(z, false, 1);
  return PeekAromatic(cursor, true);
}

// The organic subset without the aromatic boron, which the dialect does not have.
QZSmartsElement QZPeekOrganicElement(const QZSmartsCursor& cursor) {
  const QZOrganicSymbol symbol = QZOrganicSubsetSymbol(cursor.Peek(), cursor.Peek(1));
  if (symbol.length == 0 || (symbol.aromatic && symbol.atomicNum == 5)) return {};
  return Make(static_cast<int>(symbol.atomicNum), symbol.aromatic, symbol.length);
}

bool QZSmartsSymbolIsAliphatic(int atomicNum) {
  switch (atomicNum) {
    case 6: case 7: case 8: case 15: case 16: case 33: case 34: case 52: return true;
    default: return false;
  }
}

}  // namespace QZChem
