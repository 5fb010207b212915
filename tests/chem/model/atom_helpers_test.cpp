/*
 * Exercises the free functions that count or find an atom's bonds and neighbours. Each molecule is
 * built from a list of atomic numbers and {begin, end, order} entries, and the results are
 * compared by pointer with that molecule's own atom and bond lists. Where several bonds would do,
 * the one given first is expected.
 */
#include "chem/model/atom_helpers.h"

#include <gtest/gtest.h>

#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;

TEST(AtomHelpersTest, SulfonylAndCarboxylate) {
  // S(=O)(=O)(O)C: atoms S0 O1 O2 O3 C4; O3 bonded on to C5 (not terminal).
  auto mol = BuildMol({16, 8, 8, 8, 6, 6}, {{0, 1, 2}, {0, 2, 2}, {0, 3}, {0, 4}, {3, 5}});
  auto a = Atoms(*mol);
  const QZAtomBase& s = *a[0];
  EXPECT_EQ(QZAtomCountDoubleBonds(s), 2u);
  EXPECT_EQ(QZAtomCountDoubleBondsToOxygen(s), 2u);
  EXPECT_EQ(QZAtomCountTerminalOxygens(s), 2u);
  EXPECT_TRUE(QZAtomHasDoubleBond(s));
  EXPECT_TRUE(QZAtomHasDoubleBondToOxygen(s));
  EXPECT_TRUE(QZAtomHasMultipleBond(s));
  EXPECT_FALSE(QZAtomHasTripleBond(s));
  EXPECT_TRUE(QZAtomHasImplicitHOrSingleBond(s));
  EXPECT_EQ(QZAtomGetDoubleBondNbr(s), a[1]);
  EXPECT_EQ(QZAtomGetTripleBondNbr(s), nullptr);
  EXPECT_EQ(QZAtomGetFirstBond(s), Testing::Bonds(*mol)[0]);
  EXPECT_EQ(QZAtomGetFirstNbr(s), a[1]);
  // Skipping a[1] moves on to the next neighbour in bond order, so the answer is O2 and not O3 or
  // C4.
  EXPECT_EQ(QZAtomGetNbrOtherThan(s, a[1]), a[2]);
}

TEST(AtomHelpersTest, NitrileAndBareAtoms) {
  // C#N with a C=C elsewhere: N's only bond is triple.
  auto mol = BuildMol({6, 7, 6, 6}, {{0, 1, 3}, {2, 3, 2}, {0, 2, 0}});
  auto a = Atoms(*mol);
  EXPECT_TRUE(QZAtomHasTripleBond(*a[1]));
  EXPECT_EQ(QZAtomGetTripleBondNbr(*a[1]), a[0]);
  EXPECT_FALSE(QZAtomHasImplicitHOrSingleBond(*a[1]));
  // The triple bond alone does not satisfy the predicate; one implicit hydrogen does, with no
  // change to the bonds.
  a[1]->SetImplicitHCount(1);
  EXPECT_TRUE(QZAtomHasImplicitHOrSingleBond(*a[1]));
  // Atom 2 does have a double bond, but to carbon 3, so only the oxygen-specific functions reject
  // it.
  EXPECT_FALSE(QZAtomHasDoubleBondToOxygen(*a[2]));
  EXPECT_EQ(QZAtomCountDoubleBondsToOxygen(*a[2]), 0u);
  // Terminal atom and its only neighbour.
  EXPECT_EQ(QZAtomGetNbrOtherThan(*a[3], a[2]), nullptr);

  // Orders 0 and 1 only: no multiple bond.
  auto plain = BuildMol({6, 6, 6}, {{0, 1, 0}, {0, 2, 1}});
  EXPECT_FALSE(QZAtomHasMultipleBond(*Atoms(*plain)[0]));

  auto lone = BuildMol({11}, {});
  const QZAtomBase& na = *Atoms(*lone)[0];
  EXPECT_EQ(QZAtomGetFirstBond(na), nullptr);
  EXPECT_EQ(QZAtomGetFirstNbr(na), nullptr);
  EXPECT_EQ(QZAtomGetNbrOtherThan(na, nullptr), nullptr);
  EXPECT_EQ(QZAtomCountDoubleBonds(na), 0u);
  EXPECT_FALSE(QZAtomHasImplicitHOrSingleBond(na));
}

}  // namespace
}  // namespace QZChem
