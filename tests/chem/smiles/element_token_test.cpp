/*
 * Checks how an element symbol is read from text, with the length it takes up, and how it is
 * looked up from two letters. Reading may fall back to a one-letter symbol, whereas the lookup
 * must match both letters.
 */
#include "chem/smiles/element_token.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/elements.h"

namespace QZChem {
namespace {

TEST(ElementTokenTest, EveryStandardSymbolReadsBackWithItsLength) {
  for (unsigned z = 1; z <= QZMaxAtomicNum; ++z) {
    const std::string symbol = QZGetAtomicSymbol(z);
    unsigned length = 0;
    EXPECT_EQ(QZReadElementSymbol((symbol + "]").c_str(), &length), z) << symbol;
    EXPECT_EQ(length, symbol.size()) << symbol;
    EXPECT_EQ(QZElementFromSymbolLetters(symbol[0], symbol.size() > 1 ? symbol[1] : '\0'), z) << symbol;
  }
}

TEST(ElementTokenTest, TwoLettersArePreferredAndCaseMatters) {
  // "Uuo" gives 92 with length 1, because "Uu" is no symbol and the U alone is.
  const struct {
    const char* text;
    unsigned atomicNum;
    unsigned length;
  } cases[] = {
      {"Cl", 17, 2}, {"Cs", 55, 2}, {"Co", 27, 2}, {"CH", 6, 1}, {"Cx", 6, 1}, {"C", 6, 1},
      {"Hg", 80, 2}, {"H", 1, 1},   {"Xx", 0, 0},  {"X", 0, 0},  {"cl", 0, 0}, {"CL", 6, 1},
      {"D", 0, 0},   {"Uuo", 92, 1}, {"Uu", 92, 1},  {"", 0, 0},   {"1C", 0, 0}, {"Og", 118, 2},
  };
  for (const auto& c : cases) {
    // Starting from 99 shows that a failed read also writes the length, as 0.
    unsigned length = 99;
    EXPECT_EQ(QZReadElementSymbol(c.text, &length), c.atomicNum) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
  EXPECT_EQ(QZReadElementSymbol(nullptr, nullptr), 0u);
  EXPECT_EQ(QZReadElementSymbol("Na", nullptr), 11u);
  EXPECT_EQ(QZElementFromSymbolLetters('c', 'l'), 0u);
  EXPECT_EQ(QZElementFromSymbolLetters('C', 'L'), 0u);
  EXPECT_EQ(QZElementFromSymbolLetters('Q', '\0'), 0u);
}

}  // namespace
}  // namespace QZChem
