/*
 * Tests the SMARTS lexer apart from the parser: reading numbers against a limit, moving a cursor
 * over the text, and recognising element symbols inside and outside brackets. The number reader
 * moves the cursor itself, and only on success. The element functions just peek and report a
 * length, 0 when no symbol starts there, by which a caller can advance. Tables pair each input
 * with its expected outcome.
 */
#include "chem/search/internal/smarts_lexer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace QZChem {
namespace {

TEST(SmartsLexerTests, NumbersAreReadWholeAndMustFitTheField) {
  constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* text;
    // The limit is inclusive and set by the caller because fields differ: 4294967295 overflows a
    // signed 32-bit field but just fits an unsigned one.
    std::int64_t max;
    QZSmartsNumber result;
    std::int64_t value;
    std::size_t pos;  // cursor afterwards
  };
  // The run of nines exceeds even 64 bits, so the reader has to notice the excess without relying
  // on the finished value.
  const Case cases[] = {
      {"12C", kInt32Max, QZSmartsNumber::Ok, 12, 2},
      {"007]", kInt32Max, QZSmartsNumber::Ok, 7, 3},
      {"C", kInt32Max, QZSmartsNumber::None, -5, 0},
      {"", kInt32Max, QZSmartsNumber::None, -5, 0},
      {"2147483647", kInt32Max, QZSmartsNumber::Ok, kInt32Max, 10},
      // One past the field's maximum, and far past it: the cursor stays on the digits.
      {"2147483648]", kInt32Max, QZSmartsNumber::TooLarge, -5, 0},
      {"99999999999999999999999999]", kInt32Max, QZSmartsNumber::TooLarge, -5, 0},
      {"4294967295", 4294967295LL, QZSmartsNumber::Ok, 4294967295LL, 10},
      {"4294967296", 4294967295LL, QZSmartsNumber::TooLarge, -5, 0},
  };
  for (const Case& c : cases) {
    QZSmartsCursor cursor(c.text);
    // No input contains -5, so finding it afterwards shows that None and TooLarge leave the output
    // unwritten.
    std::int64_t value = -5;
    EXPECT_EQ(QZReadSmartsNumber(cursor, c.max, value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(cursor.Pos(), c.pos) << c.text;
  }
}

TEST(SmartsLexerTests, CursorPeeksNulPastTheEndAndAcceptsWords) {
  QZSmartsCursor cursor("{LG}]");
  // The first four characters agree and the fifth does not. A failed Accept must consume nothing,
  // or the shorter word could not be accepted next.
  EXPECT_FALSE(cursor.Accept("{LG}}"));
  EXPECT_TRUE(cursor.Accept("{LG}"));
  EXPECT_EQ(cursor.Peek(), ']');
  EXPECT_EQ(cursor.Peek(1), '\0');
  EXPECT_FALSE(cursor.Accept('\0'));
  EXPECT_TRUE(cursor.Accept(']'));
  EXPECT_TRUE(cursor.AtEnd());
  // The cursor is already at the end, offset 5, and advancing further must leave it there.
  cursor.Advance(5);
  EXPECT_EQ(cursor.Pos(), 5u);
}

// The longer symbol wins when it is an element: "Cs" is 55, not carbon followed by "s". "Cn" is
// not in the table of symbols, so it yields carbon with length 1 and leaves the "n" for the next
// read.
TEST(SmartsLexerTests, BracketElementsPreferTwoLetterSymbols) {
  struct Case {
    const char* text;
    int atomicNum;
    bool aromatic;
    unsigned length;
  };
  const Case cases[] = {
      {"C", 6, false, 1},   {"CH]", 6, false, 1},  {"Cl", 17, false, 2}, {"Cs", 55, false, 2},
      {"Co", 27, false, 2}, {"Sc", 21, false, 2},  {"Hg", 80, false, 2}, {"He", 2, false, 2},
      {"Rg", 111, false, 2}, {"Dy", 66, false, 2}, {"Xe", 54, false, 2}, {"Ar", 18, false, 2},
      {"U", 92, false, 1},  {"c", 6, true, 1},     {"as", 33, true, 2},  {"se", 34, true, 2},
      {"si", 14, true, 2},  {"te", 52, true, 2},   {"sH", 16, true, 1},
      // Never the element: a lone "H" (a hydrogen count), symbols beyond Rg, no aromatic
      // boron, letters that start no symbol.
      {"H", 0, false, 0},   {"H2", 0, false, 0},   {"Cn", 6, false, 1}, {"Fl", 9, false, 1},
      {"Nh", 7, false, 1},  {"b", 0, false, 0},    {"t", 0, false, 0},  {"Zq", 0, false, 0},
      {"D2", 0, false, 0},  {"R", 0, false, 0},    {"X", 0, false, 0},  {"A", 0, false, 0},
      {"", 0, false, 0},
  };
  for (const Case& c : cases) {
    const QZSmartsElement element = QZPeekBracketElement(QZSmartsCursor(c.text));
    EXPECT_EQ(element.length, c.length) << c.text;
    // Without a symbol only the length counts; the zeros in the table are fillers.
    if (c.length == 0) continue;
    EXPECT_EQ(element.atomicNum, c.atomicNum) << c.text;
    EXPECT_EQ(element.aromatic, c.aromatic) << c.text;
  }
}

// Only "Br" and "Cl" take two letters here, so "Bi" reads as boron and "se" as aromatic sulfur,
// each with length 1.
TEST(SmartsLexerTests, OrganicSubsetOutsideBrackets) {
  struct Case {
    const char* text;
    int atomicNum;
    bool aromatic;
    unsigned length;
  };
  const Case cases[] = {
      {"Br", 35, false, 2}, {"B", 5, false, 1},  {"Bi", 5, false, 1}, {"Cl", 17, false, 2},
      {"Ca", 6, false, 1},  {"N", 7, false, 1},  {"O", 8, false, 1},  {"P", 15, false, 1},
      {"S", 16, false, 1},  {"F", 9, false, 1},  {"I", 53, false, 1}, {"c", 6, true, 1},
      {"n", 7, true, 1},    {"o", 8, true, 1},   {"p", 15, true, 1},  {"s", 16, true, 1},
      {"se", 16, true, 1},  {"b", 0, false, 0},  {"K", 0, false, 0},  {"H", 0, false, 0},
  };
  for (const Case& c : cases) {
    const QZSmartsElement element = QZPeekOrganicElement(QZSmartsCursor(c.text));
    EXPECT_EQ(element.length, c.length) << c.text;
    if (c.length == 0) continue;
    EXPECT_EQ(element.atomicNum, c.atomicNum) << c.text;
    EXPECT_EQ(element.aromatic, c.aromatic) << c.text;
  }
}

TEST(SmartsLexerTests, AliphaticOnlySymbols) {
  for (int z : {6, 7, 8, 15, 16, 33, 34, 52}) EXPECT_TRUE(QZSmartsSymbolIsAliphatic(z)) << z;
  // Silicon (14) is in this group although brackets accept an aromatic "si": "[Si]" does not
  // exclude aromatic atoms, whereas "[Se]" (34) does.
  for (int z : {1, 5, 9, 14, 17, 35, 53, 26}) EXPECT_FALSE(QZSmartsSymbolIsAliphatic(z)) << z;
}

}  // namespace
}  // namespace QZChem
