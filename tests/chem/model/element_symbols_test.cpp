/*
 * Checks the case-sensitive ways from letters to an element. QZReadElementSymbol takes the longest
 * symbol at the start of a text and reports its length, QZElementFromSymbolLetters needs the given
 * letters to match as a whole, and QZOrganicSubsetSymbol knows a short list in which lower case
 * means aromatic. Atomic number 0 means no match. The last test fixes which numbers count as
 * halogens and metals.
 */
#include <gtest/gtest.h>

#include <string>

#include "chem/model/elements.h"

namespace QZChem {
namespace {

TEST(ElementSymbolsTest, EveryStandardSymbolReadsBackWithItsLength) {
  for (unsigned z = 1; z <= QZMaxAtomicNum; ++z) {
    const std::string symbol = QZGetAtomicSymbol(z);
    unsigned length = 0;
    // The bracket must end the symbol without being counted: "Cl]" gives length 2.
    EXPECT_EQ(QZReadElementSymbol((symbol + "]").c_str(), &length), z) << symbol;
    EXPECT_EQ(length, symbol.size()) << symbol;
    EXPECT_EQ(QZElementFromSymbolLetters(symbol[0], symbol.size() > 1 ? symbol[1] : '\0'), z) << symbol;
  }
}

TEST(ElementSymbolsTest, TwoLettersArePreferredAndCaseMatters) {
  // If the first two characters are no symbol, the first is tried alone: "CH" is carbon with
  // length 1 and "Uuo" is uranium, but "Xx" fails because X is no symbol either.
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
    // Starting at 99 shows that a failed read also writes the length, as 0.
    unsigned length = 99;
    EXPECT_EQ(QZReadElementSymbol(c.text, &length), c.atomicNum) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
  EXPECT_EQ(QZReadElementSymbol(nullptr, nullptr), 0u);
  EXPECT_EQ(QZReadElementSymbol("Na", nullptr), 11u);
  EXPECT_EQ(QZElementFromSymbolLetters('c', 'l'), 0u);
  // There is no fallback to one letter here: 'C' with 'L' gives 0, although the reader above takes
  // "CL" as carbon.
  EXPECT_EQ(QZElementFromSymbolLetters('C', 'L'), 0u);
  EXPECT_EQ(QZElementFromSymbolLetters('Q', '\0'), 0u);
}

TEST(ElementSymbolsTest, OrganicSubset) {
  // Among these pairs only Cl and Br use both letters. Otherwise the second stays unread, so 'S',
  // 'i' is sulfur and 'c', 'l' an aromatic carbon, each of length 1.
  const struct {
    char first, second;
    unsigned atomicNum;
    bool aromatic;
    unsigned length;
  } cases[] = {
      {'B', 'r', 35, false, 2}, {'B', 'i', 5, false, 1}, {'B', '\0', 5, false, 1}, {'C', 'l', 17, false, 2},
      {'C', 'a', 6, false, 1},  {'C', 'L', 6, false, 1}, {'N', 'a', 7, false, 1},   {'O', 's', 8, false, 1},
      {'P', '\0', 15, false, 1}, {'S', 'i', 16, false, 1}, {'F', 'e', 9, false, 1}, {'I', 'n', 53, false, 1},
      {'b', 'r', 5, true, 1},   {'c', 'l', 6, true, 1},  {'n', '\0', 7, true, 1},   {'o', 'c', 8, true, 1},
      {'p', 'c', 15, true, 1},  {'s', 'e', 16, true, 1}, {'K', '\0', 0, false, 0},  {'H', '\0', 0, false, 0},
      {'i', '\0', 0, false, 0}, {'*', 'C', 0, false, 0}, {'\0', '\0', 0, false, 0},
  };
  for (const auto& c : cases) {
    const QZOrganicSymbol symbol = QZOrganicSubsetSymbol(c.first, c.second);
    EXPECT_EQ(symbol.atomicNum, c.atomicNum) << c.first << c.second;
    EXPECT_EQ(symbol.aromatic, c.aromatic) << c.first << c.second;
    EXPECT_EQ(symbol.length, c.length) << c.first << c.second;
  }
}

TEST(ElementSymbolsTest, HalogensAndMetals) {
  for (unsigned z = 0; z <= QZMaxAtomicNum + 1; ++z) {
    const bool halogen = z == 9 || z == 17 || z == 35 || z == 53 || z == 85;
    EXPECT_EQ(QZIsHalogenElement(z), halogen) << z;
  }
  for (unsigned z : {0u, 1u, 2u, 5u, 6u, 10u, 14u, 18u, 33u, 36u, 52u, 54u, 85u, 86u})
    EXPECT_FALSE(QZIsMetalElement(z)) << z;
  // The edge runs between 32 and 33 and between 51 and 52. The largest unsigned value also counts
  // as a metal, so a true result does not prove that the number is an element.
  for (unsigned z : {3u, 4u, 11u, 13u, 19u, 26u, 32u, 51u, 84u, 87u, 118u, 4294967295u})
    EXPECT_TRUE(QZIsMetalElement(z)) << z;
}

}  // namespace
}  // namespace QZChem
