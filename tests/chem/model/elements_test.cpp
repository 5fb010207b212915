/*
 * Checks the element table and the lenient symbol lookup. The lookup ignores case, skips leading
 * blanks, stops at a blank after the symbol and also reads three-letter systematic names; what it
 * cannot read gives 0. The table getters accept numbers outside the table and answer with an empty
 * string or zero.
 */
#include "chem/model/elements.h"

#include <gtest/gtest.h>

#include <string>

namespace QZChem {
namespace {

TEST(ElementsTest, SymbolLookupCases) {
  // D and T read as hydrogen. In systematic names each letter is a digit, n = 0, u = 1, b = 2, o =
  // 8 and e = 9, so "uub" is 112 and "Ube" is 129, which lies beyond the table. Such a name must
  // start with U and have exactly three letters: "Ut", "Ubn1" and "Bno" give 0.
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

// The element names and the symbol table agree on every element.
TEST(ElementsTest, ElementNamesAreTheirSymbols) {
#define E(name) {QZElement::name, #name}
  const struct {
    unsigned atomicNum;
    const char* symbol;
  } names[] = {E(H), E(He), E(Li), E(Be), E(B), E(C), E(N), E(O), E(F), E(Ne), E(Na), E(Mg), E(Al), E(Si), E(P), E(S), E(Cl), E(Ar), E(K), E(Ca), E(Sc), E(Ti), E(V), E(Cr), E(Mn), E(Fe), E(Co), E(Ni), E(Cu), E(Zn), E(Ga), E(Ge), E(As), E(Se), E(Br), E(Kr), E(Rb), E(Sr), E(Y), E(Zr), E(Nb), E(Mo), E(Tc), E(Ru), E(Rh), E(Pd), E(Ag), E(Cd), E(In), E(Sn), E(Sb), E(Te), E(I), E(Xe), E(Cs), E(Ba), E(La), E(Ce), E(Pr), E(Nd), E(Pm), E(Sm), E(Eu), E(Gd), E(Tb), E(Dy), E(Ho), E(Er), E(Tm), E(Yb), E(Lu), E(Hf), E(Ta), E(W), E(Re), E(Os), E(Ir), E(Pt), E(Au), E(Hg), E(Tl), E(Pb), E(Bi), E(Po), E(At), E(Rn), E(Fr), E(Ra), E(Ac), E(Th), E(Pa), E(U), E(Np), E(Pu), E(Am), E(Cm), E(Bk), E(Cf), E(Es), E(Fm), E(Md), E(No), E(Lr), E(Rf), E(Db), E(Sg), E(Bh), E(Hs), E(Mt), E(Ds), E(Rg), E(Cn), E(Nh), E(Fl), E(Mc), E(Lv), E(Ts), E(Og)};
#undef E
  // The loop below visits only the listed names, so an element missing from the list would go
  // unnoticed without this check.
  ASSERT_EQ(std::size(names), QZMaxAtomicNum);
  for (const auto& n : names) EXPECT_STREQ(QZGetAtomicSymbol(n.atomicNum), n.symbol) << n.atomicNum;
}

TEST(ElementsTest, TableEdges) {
  EXPECT_STREQ(QZGetAtomicSymbol(0), "");
  EXPECT_STREQ(QZGetAtomicSymbol(119), "");
  EXPECT_STREQ(QZGetAtomicSymbol(118), "Og");
  EXPECT_STREQ(QZGetAtomicSymbol(17), "Cl");
  // Zero also marks gaps inside the table: 117 has no average weight although 118 has one. A zero
  // therefore does not mean that the number is out of range.
  EXPECT_EQ(QZGetAverageWeight(117), 0.0);
  EXPECT_EQ(QZGetAverageWeight(118), 294.0);
  EXPECT_EQ(QZGetAverageWeight(119), 0.0);
  EXPECT_EQ(QZGetAverageWeight(6), 12.0107);
  EXPECT_EQ(QZGetMostAbundantMass(112), 0u);
  EXPECT_EQ(QZGetMostAbundantMass(111), 272u);
  EXPECT_EQ(QZGetMostAbundantMass(4294967295u), 0u);
  // Helium is in the table but has no covalent radius, so code that divides by a radius must
  // expect zero for valid elements too. From the values here, 95 has a radius and 96 does not.
  EXPECT_EQ(QZGetCovalentRadius(2), 0.0);
  EXPECT_EQ(QZGetCovalentRadius(6), 0.68);
  EXPECT_EQ(QZGetCovalentRadius(95), 1.51);
  EXPECT_EQ(QZGetCovalentRadius(96), 0.0);
}

}  // namespace
}  // namespace QZChem
