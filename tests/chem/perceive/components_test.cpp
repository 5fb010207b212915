#include "chem/perceive/components.h"

#include <gtest/gtest.h>

#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::BuildMol;

TEST(ComponentTests, NumbersComponentsInTheOrderOfTheirFirstAtom) {
  // A salt: a large cation, then a chloride, then the rest of the cation written after
  // it, then a water.
  auto mol = BuildMol({6, 6, 17, 7, 8}, {{0, 1}, {1, 3}});
  std::vector<int> parts(mol->GetMaxAtomIdx(), -7);
  EXPECT_EQ(QZDetermineComponents(*mol, parts.data()), 3u);
  EXPECT_EQ(parts, (std::vector<int>{1, 1, 2, 1, 3}));

  // The chloride first: it is component 1 whatever its size.
  auto salt = BuildMol({17, 6, 6, 6}, {{1, 2}, {2, 3}});
  std::vector<unsigned> uparts(salt->GetMaxAtomIdx());
  EXPECT_EQ(QZDetermineComponents(*salt, uparts.data()), 2u);
  EXPECT_EQ(uparts, (std::vector<unsigned>{1, 2, 2, 2}));
}

TEST(ComponentTests, EmptyMoleculeAndDeletedAtoms) {
  QZGraphMolecule empty;
  int untouched = 5;
  EXPECT_EQ(QZDetermineComponents(empty, &untouched), 0u);
  EXPECT_EQ(untouched, 5);

  // Deleting the middle atom of a chain splits it; the deleted index stays 0.
  auto mol = BuildMol({6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  mol->DeleteAtom(Atoms(*mol)[2]);
  std::vector<int> parts(mol->GetMaxAtomIdx(), -1);
  EXPECT_EQ(QZDetermineComponents(*mol, parts.data()), 2u);
  EXPECT_EQ(parts, (std::vector<int>{1, 1, 0, 2, 2}));

  // A deleted bond alone splits too; isolated atoms are components of their own.
  auto pair = BuildMol({6, 6, 8}, {{0, 1}});
  pair->DeleteBond(Testing::Bonds(*pair)[0]);
  parts.assign(3, -1);
  EXPECT_EQ(QZDetermineComponents(*pair, parts.data()), 3u);
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3}));
}

TEST(ComponentTests, LongChainNeedsNoDeepCallStack) {
  constexpr unsigned kAtoms = 100000;
  QZGraphMolecule mol;
  QZAtomBase* previous = mol.NewAtom(6u);
  for (unsigned i = 1; i < kAtoms; ++i) {
    QZAtomBase* atom = mol.NewAtom(6u);
    mol.NewBond(previous, atom, 1);
    previous = atom;
  }
  QZAtomBase* ion = mol.NewAtom(11u);
  std::vector<int> parts(mol.GetMaxAtomIdx());
  EXPECT_EQ(QZDetermineComponents(mol, parts.data()), 2u);
  EXPECT_EQ(parts[kAtoms - 1], 1);
  EXPECT_EQ(parts[ion->GetIdx()], 2);
}

}  // namespace
}  // namespace QZChem
