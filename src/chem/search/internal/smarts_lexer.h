#pragma once
// The lexical layer of the SMARTS parser: a cursor over the pattern text, decimal
// numbers that must fit the field they fill, and the element symbols of the dialect.
//
// Nothing here knows about molecules or expressions; the grammar in smarts_parser.cpp
// drives the cursor and builds the query.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace QZChem {

// A read position in the SMARTS text. Peeking past the end gives '\0', which starts no
// token, so the grammar needs no separate end test before looking at a character.
class QZSmartsCursor {
 public:
  explicit QZSmartsCursor(std::string_view text) noexcept : text_(text) {}

  std::string_view Text() const noexcept { return text_; }
  std::size_t Pos() const noexcept { return pos_; }
  void SetPos(std::size_t pos) noexcept { pos_ = pos < text_.size() ? pos : text_.size(); }
  bool AtEnd() const noexcept { return pos_ >= text_.size(); }

  char Peek(std::size_t ahead = 0) const noexcept {
    return ahead < text_.size() - pos_ ? text_[pos_ + ahead] : '\0';
  }
  void Advance(std::size_t count = 1) noexcept { SetPos(pos_ + count); }
  // Consumes c when it is the next character.
  bool Accept(char c) noexcept {
    if (Peek() != c || AtEnd()) return false;
    ++pos_;
    return true;
  }
  // Consumes the word when the text continues with it.
  bool Accept(std::string_view word) noexcept {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }
  bool AtDigit(std::size_t ahead = 0) const noexcept {
    const char c = Peek(ahead);
    return c >= '0' && c <= '9';
  }

  // The text from `from` to the cursor.
  std::string_view Since(std::size_t from) const noexcept { return text_.substr(from, pos_ - from); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

enum class QZSmartsNumber {
  None,      // no digit at the cursor; nothing consumed
  Ok,        // the digits were read into the value
  TooLarge,  // the digits name a number above the field's maximum; cursor on the first digit
};

// Reads one or more decimal digits as a number of at most `max`. Leading zeros are
// allowed. On TooLarge the cursor stays on the first digit, so an error report points
// at the number.
QZSmartsNumber QZReadSmartsNumber(QZSmartsCursor& cursor, std::int64_t max, std::int64_t& value);

// An element symbol recognised at the cursor; length 0 when there is none.
struct QZSmartsElement {
  int atomicNum = 0;
  bool aromatic = false;
  unsigned length = 0;
};

// The element symbol that starts at the cursor inside brackets: the standard symbols
// of atomic numbers 2 to 111 (a two-letter symbol wins over a one-letter one, so "Sc"
// is scandium and "Co" cobalt), never "H" alone, and the aromatic symbols c n o p s
// as se si te. Nothing is consumed.
QZSmartsElement QZPeekBracketElement(const QZSmartsCursor& cursor);

// The atom symbol that starts at the cursor outside brackets (the organic subset B C N O
// P S F Cl Br I and aromatic b... except b: c n o p s). Nothing is consumed.
QZSmartsElement QZPeekOrganicElement(const QZSmartsCursor& cursor);

// Whether the element written without aromatic letter case means the aliphatic element
// only (C N O P S As Se Te); other symbols match the element whatever its aromaticity.
bool QZSmartsSymbolIsAliphatic(int atomicNum);

}  // namespace QZChem
