/*
 * Checks the molecular formula text, the raw element counts behind it and the molecular weight on
 * small molecules built by hand. BuildMol receives atomic numbers and bonds, and hydrogens are
 * then added as implicit counts through SetHydrogens, since a freshly built atom carries none.
 * Charges and isotopes are changed on the same molecule between checks, so each expectation
 * depends on the settings made above it.
 */
#include "chem/model/formula.h"

#include <gtest/gtest.h>

#include <string>

#include "chem/model/mol_builder.h"
#include "chem/model/isotopes.h"

namespace QZChem {
namespace {

using Testing::BuildMol;

// The string starts out non-empty so that a formula function that appended to its output, or left
// it alone for a molecule without atoms, would show "stale" in the result.
std::string Formula(const QZMolBase& mol, bool isotopes = false) {
  std::string text = "stale";
  QZGetMolecularFormula(text, mol, isotopes);
  return text;
}

// Counts go to the atoms in iteration order from the first. A shorter list leaves the remaining
// atoms as they are; a longer one throws from at().
void SetHydrogens(const QZMolBase& mol, std::initializer_list<unsigned> counts) {
  auto atoms = Testing::Atoms(mol);
  unsigned i = 0;
  for (unsigned h : counts) atoms.at(i++)->SetImplicitHCount(h);
}

TEST(FormulaTest, HillOrderWithCarbon) {
  auto ethanol = BuildMol({6, 6, 8}, {{0, 1}, {1, 2}});
  SetHydrogens(*ethanol, {3, 2, 1});
  EXPECT_EQ(Formula(*ethanol), "C2H6O");

  // Chlorine is the first atom here, so the expected order cannot come from atom order: carbon
  // leads, hydrogen follows, then Cl and N by symbol.
  auto chloroacetonitrile = BuildMol({17, 6, 6, 7}, {{0, 1}, {1, 2}, {2, 3, 3}});
  SetHydrogens(*chloroacetonitrile, {0, 2, 0, 0});
  EXPECT_EQ(Formula(*chloroacetonitrile), "C2H2ClN");
}

// Without carbon, hydrogen loses its fixed second place and is sorted by symbol like the rest,
// giving H, O, S.
TEST(FormulaTest, WithoutCarbonEverythingBySymbol) {
  auto sulfuric = BuildMol({16, 8, 8, 8, 8}, {{0, 1, 2}, {0, 2, 2}, {0, 3}, {0, 4}});
  SetHydrogens(*sulfuric, {0, 0, 0, 1, 1});
  EXPECT_EQ(Formula(*sulfuric), "H2O4S");

  auto water = BuildMol({8}, {});
  SetHydrogens(*water, {2});
  EXPECT_EQ(Formula(*water), "H2O");

  auto empty = BuildMol({}, {});
  EXPECT_EQ(Formula(*empty), "");
}

TEST(FormulaTest, UnknownElementsCountAsX) {
  EXPECT_EQ(Formula(*BuildMol({0, 6}, {{0, 1}})), "CX");
  // Atomic number 0 and the out-of-range 150 fall into the same X count, hence X2. In the next
  // check X sorts before Xe and the two symbols run together as "XXe".
  EXPECT_EQ(Formula(*BuildMol({6, 0, 150}, {})), "CX2");
  EXPECT_EQ(Formula(*BuildMol({150, 54}, {})), "XXe");
}

TEST(FormulaTest, NetChargeSuffix) {
  auto sulfate = BuildMol({16, 8, 8, 8, 8}, {});
  auto atoms = Testing::Atoms(*sulfate);
  atoms[3]->SetFormalCharge(-1);
  atoms[4]->SetFormalCharge(-1);
  // The suffix is the sum over the atoms, -1 + -1 = -2. A net charge of one is written as a bare
  // sign.
  EXPECT_EQ(Formula(*sulfate), "O4S-2");
  atoms[4]->SetFormalCharge(0);
  EXPECT_EQ(Formula(*sulfate), "O4S-");

  auto ammonium = BuildMol({7}, {});
  SetHydrogens(*ammonium, {4});
  Testing::Atoms(*ammonium)[0]->SetFormalCharge(1);
  EXPECT_EQ(Formula(*ammonium), "H4N+");
  Testing::Atoms(*ammonium)[0]->SetFormalCharge(3);
  EXPECT_EQ(Formula(*ammonium), "H4N+3");
}

TEST(FormulaTest, HydrogenIsotopes) {
  // CH3 with one deuterium and one tritium atom bonded to the carbon.
  auto mol = BuildMol({6, 1, 1}, {{0, 1}, {0, 2}});
  // Three implicit hydrogens plus two hydrogen atoms make five. Marking one atom as deuterium
  // leaves H4 and D; marking the other as tritium leaves H3, D and T. With the isotope flag off
  // they are all counted as H.
  SetHydrogens(*mol, {3, 0, 0});
  auto atoms = Testing::Atoms(*mol);
  atoms[1]->SetIsotope(2);
  EXPECT_EQ(Formula(*mol, true), "CH4D");
  EXPECT_EQ(Formula(*mol, false), "CH5");
  atoms[2]->SetIsotope(3);
  EXPECT_EQ(Formula(*mol, true), "CH3DT");

  auto methaneD = BuildMol({6, 1}, {{0, 1}});
  SetHydrogens(*methaneD, {3, 0});
  Testing::Atoms(*methaneD)[1]->SetIsotope(2);
  EXPECT_EQ(Formula(*methaneD, true), "CH3D");
  EXPECT_EQ(Formula(*methaneD, false), "CH4");

  // Only deuterium: no H written.
  auto d2 = BuildMol({1, 1}, {{0, 1}});
  for (QZAtomBase* a : Testing::Atoms(*d2)) a->SetIsotope(2);
  EXPECT_EQ(Formula(*d2, true), "D2");
}

TEST(FormulaTest, CountsAndFormatting) {
  // Hydrogen comes to 3, two implicit and one tritium atom, so counts[1] includes the isotopes
  // that iso lists separately as deuterium, then tritium. Atomic number 200 lands in slot 0, and
  // the return value is the net charge.
  auto mol = BuildMol({6, 8, 1, 200}, {});
  auto atoms = Testing::Atoms(*mol);
  atoms[0]->SetImplicitHCount(2);
  atoms[1]->SetFormalCharge(-1);
  atoms[2]->SetIsotope(3);
  QZElementCounts counts;
  QZHydrogenIsotopeCounts iso;
  EXPECT_EQ(QZCountElements(counts, &iso, *mol), -1);
  EXPECT_EQ(counts[6], 1u);
  EXPECT_EQ(counts[8], 1u);
  EXPECT_EQ(counts[1], 3u);
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(iso[0], 0u);
  EXPECT_EQ(iso[1], 1u);

  std::string text = "x";
  QZAppendElementCount(text, "Br", 0);
  QZAppendElementCount(text, "Br", 1);
  QZAppendElementCount(text, "Cl", 12);
  EXPECT_EQ(text, "xBrCl12");
}

TEST(FormulaTest, MolecularWeight) {
  auto water = BuildMol({8}, {});
  SetHydrogens(*water, {2});
  EXPECT_DOUBLE_EQ(QZGetMolecularWeight(*water, false), 15.9994 + 2 * 1.00794);
  EXPECT_DOUBLE_EQ(QZGetMolecularWeight(*water, true), 15.9994 + 2 * 1.00794);
  Testing::Atoms(*water)[0]->SetIsotope(18);
  // The mass number is ignored unless the flag is set, and even then the implicit hydrogens keep
  // their average weight.
  EXPECT_DOUBLE_EQ(QZGetMolecularWeight(*water, false), 15.9994 + 2 * 1.00794);
  EXPECT_DOUBLE_EQ(QZGetMolecularWeight(*water, true), QZGetIsotopicWeight(8, 18) + 2 * 1.00794);
  EXPECT_NEAR(QZGetIsotopicWeight(8, 18), 17.999, 0.001);

  // An unknown isotope and an atom without an element fall back to average weights (0).
  auto mol = BuildMol({6, 0}, {});
  auto atoms = Testing::Atoms(*mol);
  atoms[0]->SetIsotope(99);
  // The isotope table does have a mass for atomic number 0 with mass number 1, so the total of
  // 12.0107 also shows that this entry is not added for an atom without an element.
  atoms[1]->SetIsotope(1);
  EXPECT_DOUBLE_EQ(QZGetMolecularWeight(*mol, true), 12.0107);
}

}  // namespace
}  // namespace QZChem
