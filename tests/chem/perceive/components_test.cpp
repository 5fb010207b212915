#include "chem/perceive/components.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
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


// The index groups atoms and bonds by component, each group in the molecule's order, the
// same way whether the molecule's records are read directly (graph molecules) or
// through its iterators (other molecule classes).
TEST(ComponentTests, IndexGroupsAtomsAndBondsByComponent) {
  std::vector<std::unique_ptr<QZMolBase>> mols;
  mols.push_back(BuildMol({6, 17, 6, 8, 6}, {{0, 2}, {2, 4}}));
  mols.push_back(Testing::BuildMCMol(1, {6, 17, 6, 8, 6}, {{0, 2}, {2, 4}}));
  for (const auto& mol : mols) {
    const std::vector<QZAtomBase*> a = Atoms(*mol);
    const std::vector<QZBondBase*> b = Bonds(*mol);
    QZComponentIndex index(*mol);
    ASSERT_EQ(index.Count(), 3u);
    EXPECT_EQ(std::vector<unsigned>(index.Parts().begin(), index.Parts().end()),
              (std::vector<unsigned>{1, 2, 1, 3, 1}));
    index.Group();
    // The chloride stands between atoms of the first component: regrouped.
    EXPECT_FALSE(index.InMoleculeOrder());
    using AtomList = std::vector<const QZAtomBase*>;
    using BondList = std::vector<const QZBondBase*>;
    const auto atomsOf = [&](unsigned part) { return AtomList(index.Atoms(part).begin(), index.Atoms(part).end()); };
    const auto bondsOf = [&](unsigned part) { return BondList(index.Bonds(part).begin(), index.Bonds(part).end()); };
    EXPECT_EQ(atomsOf(1), (AtomList{a[0], a[2], a[4]}));
    EXPECT_EQ(atomsOf(2), (AtomList{a[1]}));
    EXPECT_EQ(atomsOf(3), (AtomList{a[3]}));
    EXPECT_EQ(bondsOf(1), (BondList{b[0], b[1]}));
    EXPECT_TRUE(bondsOf(2).empty());
    EXPECT_TRUE(atomsOf(0).empty());
    EXPECT_TRUE(atomsOf(4).empty());
  }

  // Components one after the other: the grouping is the molecule as it is.
  auto ordered = BuildMol({6, 6, 17}, {{0, 1}});
  QZComponentIndex index(*ordered);
  index.Group();
  EXPECT_EQ(index.Count(), 2u);
  EXPECT_TRUE(index.InMoleculeOrder());
  EXPECT_EQ(index.Atoms(1).size(), 2u);
  EXPECT_EQ(index.Bonds(1).size(), 1u);
  EXPECT_EQ(index.Atoms(2).size(), 1u);
}

}  // namespace
}  // namespace QZChem
