#include "chem/smiles/smiles_traversal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/read_smiles.h"
#include "chem/smiles/smiles_writer_state.h"
#include "system/stable_sort.h"

namespace QZChem {
namespace {

struct Fixture {
  explicit Fixture(const std::string& smiles) {
    EXPECT_TRUE(QZReadSmiles(mol, smiles)) << smiles;
    atoms = Testing::Atoms(mol);
    writer = std::make_unique<QZSmilesWriter>(mol, 0x7D);
  }
  QZCanonAtomRecord& Rec(unsigned i) { return writer->ranking.AtomRecord(*atoms[i]); }
  QZBondBase& Bond(unsigned a, unsigned b) { return *mol.GetBond(atoms[a], atoms[b]); }
  // Whether the walk from atom c goes to atom x before atom y.
  bool Before(unsigned c, unsigned x, unsigned y) {
    return QZCompareTraversalBonds(writer->ranking, *atoms[c], Bond(c, x), Bond(c, y));
  }
  QZNeighbourGroup Group(std::initializer_list<unsigned> members) {
    QZNeighbourGroup g;
    for (unsigned m : members) g.atoms.push_back(atoms[m]);
    g.classPosition = static_cast<std::uint32_t>(Rec(*members.begin()).classPosition);
    return g;
  }

  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;
  std::unique_ptr<QZSmilesWriter> writer;
};

TEST(TraversalBondsTest, RingClosuresThenBondCodeThenRingsThenRank) {
  {
    // A reached neighbour first (a pending ring closure), whatever its bond or rank.
    Fixture f("C1CCCCC1=O");
    f.Rec(0).writerState = CanonAtomState::Reached;
    f.Rec(0).classPosition = 6;
    EXPECT_TRUE(f.Before(5, 0, 6));
    EXPECT_FALSE(f.Before(5, 6, 0));
    EXPECT_TRUE(f.Before(5, 6, 4));  // then the double bond before a single one
  }
  {
    // Double (4) before aromatic (3) before single (2), whatever the ranks.
    Fixture f("O=c1cccc[nH]1");
    f.Rec(0).classPosition = 9;
    EXPECT_TRUE(f.Before(1, 0, 2));
    EXPECT_FALSE(f.Before(1, 2, 0));
    Fixture g("c1ccccc1C");
    g.Rec(6).classPosition = 0;
    g.Rec(4).classPosition = 5;
    EXPECT_TRUE(g.Before(5, 4, 6));
    EXPECT_FALSE(g.Before(5, 6, 4));
  }
  {
    // Ring bonds before chain bonds of one code; among ring bonds the neighbour with
    // more reached neighbours; then the lower class position.
    Fixture f("C1CCCC1C");
    f.Rec(5).classPosition = 0;
    f.Rec(3).classPosition = 3;
    f.Rec(0).classPosition = 4;
    EXPECT_TRUE(f.Before(4, 3, 5));
    EXPECT_FALSE(f.Before(4, 5, 3));
    EXPECT_TRUE(f.Before(4, 3, 0));  // lower class position
    f.Rec(1).writerState = CanonAtomState::Reached;  // a reached neighbour of atom 0
    EXPECT_EQ(QZCountReachedNeighbours(f.writer->ranking, *f.atoms[0]), 1u);
    EXPECT_TRUE(f.Before(4, 0, 3));
    EXPECT_FALSE(f.Before(4, 3, 0));
    // Written atoms (state 3) are not counted as reached.
    f.Rec(1).writerState = CanonAtomState::Written;
    EXPECT_EQ(QZCountReachedNeighbours(f.writer->ranking, *f.atoms[0]), 0u);
  }
}

TEST(BranchGroupsTest, OrderOfGroups) {
  const std::vector<QZAtomBase*> none;
  {
    // Hydrogens last.
    Fixture f("[H]C(F)(Cl)Br");
    const QZNeighbourGroup h = f.Group({0}), fl = f.Group({2});
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[1], none, h, fl));
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[1], none, fl, h));
  }
  {
    // The higher bond code first; then ring bonds; then the greater class position.
    Fixture f("C=C(C)C1CC1");
    f.Rec(2).classPosition = 7;
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[1], none, f.Group({0}), f.Group({2})));
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[1], none, f.Group({2}), f.Group({0})));
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[3], none, f.Group({4}), f.Group({1})));
    f.Rec(4).classPosition = 2;
    f.Rec(5).classPosition = 5;
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[3], none, f.Group({5}), f.Group({4})));
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[3], none, f.Group({4}), f.Group({5})));
  }
  {
    // Two single-atom groups on ring bonds: the atom with fewer neighbours already in the
    // candidate order first, then the one whose neighbours stand earlier.
    Fixture f("C1CCCCC1");
    f.writer->BuildAdjacency();
    const QZNeighbourGroup g1 = f.Group({1}), g5 = f.Group({5});
    const std::vector<QZAtomBase*> candidate1 = {f.atoms[3], f.atoms[2], nullptr, f.atoms[4]};
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate1, g5, g1));   // 5: none; 1: atom 2
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate1, g1, g5));  // atom 4 is past the null
    const std::vector<QZAtomBase*> candidate2 = {f.atoms[4], f.atoms[2]};
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate2, g5, g1));   // position 0 before 1
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate2, g1, g5));
    // Equal lists fall through to the greater class position.
    const std::vector<QZAtomBase*> candidate3 = {f.atoms[3]};
    f.Rec(1).classPosition = 1;
    f.Rec(5).classPosition = 0;
    EXPECT_TRUE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate3, f.Group({1}), f.Group({5})));
    EXPECT_FALSE(QZCompareBranchGroups(*f.writer, *f.atoms[0], candidate3, f.Group({5}), f.Group({1})));
  }
}

TEST(TraversalHelpersTest, PrecedesNeighboursKeysAndRoles) {
  Fixture f("CC(C)C");
  const QZCanonRanking& state = f.writer->ranking;
  EXPECT_TRUE(QZAtomPrecedesNeighbours(state, *f.atoms[1]));  // nothing visited
  f.Rec(1).visitNumber = 1;
  f.Rec(0).visitNumber = 2;
  EXPECT_TRUE(QZAtomPrecedesNeighbours(state, *f.atoms[1]));
  EXPECT_FALSE(QZAtomPrecedesNeighbours(state, *f.atoms[0]));
  EXPECT_TRUE(QZAtomPrecedesNeighbours(state, *f.atoms[3]));  // not visited itself (0)
  f.Rec(3).visitNumber = 3;
  EXPECT_FALSE(QZAtomPrecedesNeighbours(state, *f.atoms[3]));

  QZNeighbourKey keys[] = {{f.atoms[0], 30}, {f.atoms[1], -2}, {f.atoms[2], 30}, {f.atoms[3], 4}};
  QZSystem::QZStableSort(keys, 4, sizeof(QZNeighbourKey), QZCompareNeighbourKeys);
  EXPECT_EQ(keys[0].atom, f.atoms[1]);
  EXPECT_EQ(keys[1].atom, f.atoms[3]);
  EXPECT_EQ(keys[2].atom, f.atoms[0]);  // equal keys keep their order
  EXPECT_EQ(keys[3].atom, f.atoms[2]);
  const QZNeighbourKey low{nullptr, -2147483647 - 1}, high{nullptr, 2147483647};
  EXPECT_LT(QZCompareNeighbourKeys(&low, &high), 0);
  EXPECT_GT(QZCompareNeighbourKeys(&high, &low), 0);

  const unsigned roles[] = {3, 4, 0, 1};
  for (unsigned i = 0; i < 4; ++i) f.atoms[i]->SetRxnRole(roles[i]);
  EXPECT_GT(QZCompareReactionRoles(state, *f.atoms[0], *f.atoms[1]), 0);  // product after role 4
  EXPECT_LT(QZCompareReactionRoles(state, *f.atoms[2], *f.atoms[3]), 0);
  EXPECT_EQ(QZCompareReactionRoles(state, *f.atoms[0], *f.atoms[0]), 0);
}

}  // namespace
}  // namespace QZChem
