#include "chem/model/mol_elements.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "chem/model/mc_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/mol_factory.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;

// What the walks visit, in order, and whether a graph molecule's elements came as the
// graph classes.
struct Visited {
  std::vector<QZAtomBase*> atoms;
  std::vector<QZBondBase*> bonds;
  bool graphClasses = true;
};

Visited Walk(const QZMolBase& mol) {
  Visited v;
  EXPECT_TRUE(QZForEachAtom(mol, [&](auto* atom) {
    v.graphClasses &= std::is_same_v<decltype(atom), QZGraphAtom*>;
    v.atoms.push_back(atom);
    return true;
  }));
  EXPECT_TRUE(QZForEachBond(mol, [&](auto* bond) {
    v.graphClasses &= std::is_same_v<decltype(bond), QZGraphBond*>;
    v.bonds.push_back(bond);
    return true;
  }));
  return v;
}

// Every kind is walked as its iterators list it, marked elements left out; only the
// graph molecule hands out the graph classes.
TEST(MolElementsTest, WalksTheLiveElementsOfEveryKind) {
  for (const unsigned kind : {1u, 3u, 0u}) {
    SCOPED_TRACE(kind);
    std::unique_ptr<QZMolBase> mol(kind == 0 ? QZNewMCMol(1) : QZNewMol(kind));
    Testing::AddAtomsAndBonds(*mol, {6, 7, 8, 6}, {{0, 1}, {1, 2, 2}, {2, 3}, {3, 0}});
    EXPECT_EQ(QZGraphStoreOf(*mol) != nullptr, kind == 1);
    const Visited all = Walk(*mol);
    EXPECT_EQ(all.atoms, Atoms(*mol));
    EXPECT_EQ(all.bonds, Bonds(*mol));
    EXPECT_EQ(all.graphClasses, kind == 1);
    if (kind == 3) continue;  // the compact molecule takes no deletion marks
    ASSERT_TRUE(mol->DeleteAtom(Atoms(*mol)[1]));  // marks the atom and its two bonds
    const Visited live = Walk(*mol);
    EXPECT_EQ(live.atoms, Atoms(*mol));
    EXPECT_EQ(live.bonds, Bonds(*mol));
    EXPECT_EQ(live.atoms.size(), 3u);
    EXPECT_EQ(live.bonds.size(), 2u);
  }
}

TEST(MolElementsTest, StopsWhenTheVisitorSaysSoAndReadsEndIndices) {
  const auto mol = Testing::BuildMol({6, 6, 6}, {{0, 1}, {1, 2}});
  unsigned seen = 0;
  EXPECT_FALSE(QZForEachAtom(*mol, [&](auto*) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2u);
  QZBondBase* half = mol->NewBond(Atoms(*mol)[2], nullptr, 1);
  for (const QZBondBase* bond : Bonds(*mol)) {
    const QZGraphBond& graphBond = static_cast<const QZGraphBond&>(*bond);
    EXPECT_EQ(QZBeginIdx(graphBond), bond->GetBeginIdx());
    EXPECT_EQ(QZEndIdx(graphBond), bond->GetEndIdx());
  }
  EXPECT_EQ(QZEndIdx(static_cast<const QZGraphBond&>(*half)), QZBondBase::kInvalidIdx);
}

}  // namespace
}  // namespace QZChem
