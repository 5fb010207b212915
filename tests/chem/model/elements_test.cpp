#include "chem/model/elements.h"

#include <gtest/gtest.h>

#include <string>

namespace QZChem {
namespace {

TEST(ElementsTest, SymbolLookupCases) {
  const struct {
    const char* text;
    unsigned expected;
  } cases[] = {
      {"cl", 17},        {"CL", 17},  {"Cl", 17},  {"  Na", 11}, {"D", 1},     {"T", 1},
      {"C1", 0},         {"Cl xyz", 17}, {"Xx", 0}, {"Q", 0},     {"Uuo", 118}, {"Unn", 100},
      {"uub", 112},      {"Ube", 129}, {"Uxx", 0}, {"Ubn1", 0},   {"", 0},      {"   ", 0},
      {"c", 6},          {"og", 118}, {"He", 2},   {"Carbon", 0}, {"Ut", 0},    {"Uut", 113},
      {"Bno", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(QZGetAtomicNumFromSymbol(c.text), c.expected) << '"' << c.text << '"';
  EXPECT_EQ(QZGetAtomicNumFromSymbol(nullptr), 0u);
}

TEST(ElementsTest, EveryTableSymbolReadsBack) {
  for (unsigned z = 1; z <= QZMaxAtomicNum; ++z) {
    const std::string symbol = QZGetAtomicSymbol(z);
    ASSERT_FALSE(symbol.empty()) << z;
    EXPECT_EQ(QZGetAtomicNumFromSymbol(symbol.c_str()), z) << symbol;
  }
}

TEST(ElementsTest, TableEdges) {
  EXPECT_STREQ(QZGetAtomicSymbol(0), "");
  EXPECT_STREQ(QZGetAtomicSymbol(119), "");
  EXPECT_STREQ(QZGetAtomicSymbol(118), "Og");
  EXPECT_STREQ(QZGetAtomicSymbol(17), "Cl");
  EXPECT_EQ(QZGetAverageWeight(117), 0.0);
  EXPECT_EQ(QZGetAverageWeight(118), 294.0);
  EXPECT_EQ(QZGetAverageWeight(119), 0.0);
  EXPECT_EQ(QZGetAverageWeight(6), 12.0107);
  EXPECT_EQ(QZGetMostAbundantMass(112), 0u);
  EXPECT_EQ(QZGetMostAbundantMass(111), 272u);
  EXPECT_EQ(QZGetMostAbundantMass(4294967295u), 0u);
  EXPECT_EQ(QZGetCovalentRadius(2), 0.0);
  EXPECT_EQ(QZGetCovalentRadius(6), 0.68);
  EXPECT_EQ(QZGetCovalentRadius(95), 1.51);
  EXPECT_EQ(QZGetCovalentRadius(96), 0.0);
}

}  // namespace
}  // namespace QZChem
