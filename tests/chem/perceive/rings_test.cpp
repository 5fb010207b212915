/*
 * Checks ring flags, smallest ring sizes, searches for a ring of a given size and the numbering of
 * ring systems on graphs small or regular enough to reason out. The usual path is to build a
 * molecule, call QZAssignRingFlags and then query it; without that call the size queries find no
 * ring. The molecule remembers the call in its perceived flag 1, which has to be cleared before a
 * changed graph is looked at again. Later tests bound the search by steps and run chains, rings
 * and ladders of many thousands of atoms.
 */
#include "chem/perceive/rings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/model/predicates.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Bonds;
using Testing::BuildMol;

// A ring of n carbons; the first bond closes it (so ring bonds are not in atom order).
std::unique_ptr<QZGraphMolecule> Cycle(unsigned n) {
  // Bond 0 joins atoms n - 1 and 0, and bond i joins atoms i - 1 and i. At least 3 atoms are
  // needed for a ring that the size queries can report.
  auto mol = std::make_unique<QZGraphMolecule>();
  std::vector<QZAtomBase*> atoms;
  for (unsigned i = 0; i < n; ++i) atoms.push_back(mol->NewAtom(6u));
  mol->NewBond(atoms[n - 1], atoms[0], 1);
  for (unsigned i = 1; i < n; ++i) mol->NewBond(atoms[i - 1], atoms[i], 1);
  return mol;
}

// Sizes follow the order of Atoms, with 0 for chain atoms; the ring flags must have been assigned
// before.
std::vector<unsigned> SmallestRings(const QZMolBase& mol) {
  std::vector<unsigned> sizes;
  for (QZAtomBase* a : Atoms(mol)) sizes.push_back(QZAtomSmallestRingSize(*a));
  return sizes;
}

// The array has a slot for each index below GetMaxAtomIdx; the numbers written there are dropped
// and only the count is returned.
unsigned RingSystems(const QZMolBase& mol) {
  std::vector<int> systems(mol.GetMaxAtomIdx());
  return QZDetermineRingSystems(mol, systems.data());
}

// Biphenyl heavy atoms: two benzene rings joined by the bond 0-6.
std::unique_ptr<QZGraphMolecule> Biphenyl() {
  // The joining bond is seventh in the list and so has index 6, which the flag test relies on.
  return BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                  {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6},
                   {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 6}});
}

// Naphthalene: atoms 0 and 5 are the fusion atoms.
std::unique_ptr<QZGraphMolecule> Naphthalene() {
  // The rings 0-5 and 5-9 with 0 share the bond 5-0; leaving that bond out gives the outer ring of
  // all ten atoms.
  return BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                  {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 0}});
}

TEST(RingFlagTests, BridgesAreChainBonds) {
  auto mol = Biphenyl();
  mol->NewAtom(8u);  // an isolated atom is a chain atom
  QZAssignRingFlags(*mol);
  EXPECT_TRUE(mol->IsPerceived(1));
  for (QZBondBase* b : Bonds(*mol)) EXPECT_EQ(b->IsInRing(), b->GetIdx() != 6) << b->GetIdx();
  for (QZAtomBase* a : Atoms(*mol)) EXPECT_EQ(a->IsInRing(), a->GetIdx() < 12) << a->GetIdx();
  EXPECT_EQ(RingSystems(*mol), 2u);
  // Filling with -1 shows that the chain atom's slot is really written: it must come back as 0,
  // while systems count from 1.
  std::vector<int> systems(mol->GetMaxAtomIdx(), -1);
  QZDetermineRingSystems(*mol, systems.data());
  EXPECT_EQ(systems, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0}));
}

TEST(RingFlagTests, FusedAndSpiroRingsFormOneSystem) {
  auto naphthalene = Naphthalene();
  QZAssignRingFlags(*naphthalene);
  EXPECT_EQ(RingSystems(*naphthalene), 1u);
  for (QZBondBase* b : Bonds(*naphthalene)) EXPECT_TRUE(b->IsInRing());

  // Spiro[4.4]nonane: atom 0 is shared by two five-membered rings.
  auto spiro = BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6},
                        {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 0}});
  QZAssignRingFlags(*spiro);
  // The two rings have one atom and no bond in common, and that is enough to make them one system.
  EXPECT_EQ(RingSystems(*spiro), 1u);
  EXPECT_EQ(SmallestRings(*spiro), std::vector<unsigned>(9, 5));
}

TEST(RingFlagTests, TwoBondsBetweenTheSameAtomsFormARing) {
  auto mol = BuildMol({6, 6, 8}, {{0, 1}, {0, 1}, {1, 2}});
  QZAssignRingFlags(*mol);
  // Each of the two parallel bonds has the other as a second way between its ends, so both are
  // ring bonds; the bond to the oxygen has none.
  auto bonds = Bonds(*mol);
  EXPECT_TRUE(bonds[0]->IsInRing());
  EXPECT_TRUE(bonds[1]->IsInRing());
  EXPECT_FALSE(bonds[2]->IsInRing());
  auto atoms = Atoms(*mol);
  EXPECT_TRUE(atoms[0]->IsInRing());
  EXPECT_TRUE(atoms[1]->IsInRing());
  EXPECT_FALSE(atoms[2]->IsInRing());
}

TEST(RingFlagTests, PerceivedFlagMakesItIdempotentAndStaleFlagsAreOverwritten) {
  auto mol = BuildMol({6, 6, 6}, {{0, 1}, {1, 2}, {2, 0}});
  auto atoms = Atoms(*mol);
  // A wrong value set by hand before the first perception must not survive it.
  atoms[0]->SetInRing(false);
  QZAssignRingFlags(*mol);
  EXPECT_TRUE(atoms[0]->IsInRing());
  // Not recomputed while the flag stands, even after a change of the graph...
  QZBondBase* closure = mol->GetBond(atoms[2], atoms[0]);
  mol->GetStore().DeleteBond(closure);  // the store alone leaves the flags
  ASSERT_TRUE(mol->IsPerceived(1));
  QZAssignRingFlags(*mol);
  // The ring is already open here, so the true answer is the old flag, left as it was.
  EXPECT_TRUE(atoms[0]->IsInRing());
  // ...and recomputed once it is cleared.
  mol->SetPerceived(1, false);
  QZAssignRingFlags(*mol);
  EXPECT_FALSE(atoms[0]->IsInRing());
  EXPECT_FALSE(Bonds(*mol)[0]->IsInRing());
}

TEST(RingSizeTests, ChainAtomsAndMoleculesWithoutRingPerception) {
  auto mol = Cycle(6);
  auto atom = Atoms(*mol)[0];
  EXPECT_EQ(QZAtomSmallestRingSize(*atom), 0u);  // never perceived
  EXPECT_FALSE(QZAtomIsInRingOfSize(*atom, 6));
  QZAssignRingFlags(*mol);
  QZAtomBase* tail = mol->NewAtom(6u);
  QZBondBase* tailBond = mol->NewBond(atom, tail, 1);
  // With the flag cleared, the next call runs again and takes in the new atom and bond.
  mol->SetPerceived(1, false);
  QZAssignRingFlags(*mol);
  EXPECT_EQ(QZAtomSmallestRingSize(*tail), 0u);
  EXPECT_EQ(QZBondSmallestRingSize(*tailBond), 0u);
  // The range starts at 0 so that sizes too small for any ring are asked for as well.
  for (unsigned n = 0; n < 10; ++n) EXPECT_FALSE(QZAtomIsInRingOfSize(*tail, n));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*atom, 1));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*atom, 2));
  EXPECT_TRUE(QZAtomIsInRingOfSize(*atom, 6));
  EXPECT_FALSE(QZBondIsInRingOfSize(*tailBond, 6));
}

TEST(RingSizeTests, CycloheptaneNeedsTheSecondPass) {
  auto mol = Cycle(7);
  QZAssignRingFlags(*mol);
  EXPECT_EQ(SmallestRings(*mol), std::vector<unsigned>(7, 7));
  for (QZBondBase* b : Bonds(*mol)) EXPECT_EQ(QZBondSmallestRingSize(*b), 7u);
  // In a single ring one size alone can match, so 7 succeeds and 6 fails.
  EXPECT_TRUE(QZAtomIsInRingOfSize(*Atoms(*mol)[3], 7));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*Atoms(*mol)[3], 6));
}

TEST(RingSizeTests, SevenRingFusedToBenzene) {
  // Benzene 0-5; the seven-membered ring 0,5,6,7,8,9,10 shares the bond 0-5.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0},
                       {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 0}});
  QZAssignRingFlags(*mol);
  EXPECT_EQ(SmallestRings(*mol), (std::vector<unsigned>{6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7}));
  auto bonds = Bonds(*mol);
  // Bond 5 is the one between atoms 5 and 0, bond 8 the one between 7 and 8, which lies only in
  // the larger ring.
  EXPECT_EQ(QZBondSmallestRingSize(*bonds[5]), 6u);  // the shared bond
  EXPECT_EQ(QZBondSmallestRingSize(*bonds[8]), 7u);
  // The size query accepts any simple ring, not just the smallest, so the shared bond is in rings
  // of 6 and of 7. The outer ring leaves this bond out and has 6 + 7 - 2 = 11 atoms.
  EXPECT_TRUE(QZBondIsInRingOfSize(*bonds[5], 7));
  EXPECT_TRUE(QZBondIsInRingOfSize(*bonds[5], 6));
  EXPECT_TRUE(QZBondIsInRingOfSize(*bonds[8], 11));  // the outer ring
  EXPECT_FALSE(QZBondIsInRingOfSize(*bonds[8], 6));
}

TEST(RingSizeTests, Norbornane) {
  // Bicyclo[2.2.1]heptane: bridgeheads 0 and 3, bridges 1-2, 4-5 and 6.
  auto mol = BuildMol({6, 6, 6, 6, 6, 6, 6},
                      {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {0, 6}, {6, 3}});
  QZAssignRingFlags(*mol);
  // Three paths join the bridgeheads, with 2, 2 and 1 atoms between them. A ring takes two paths
  // and both bridgeheads, so its size is 2 + 2 + 2 = 6 or 2 + 1 + 2 = 5, and no ring holds all
  // seven atoms.
  auto atoms = Atoms(*mol);
  QZAtomBase* bridgehead = atoms[0];
  QZAtomBase* bridge = atoms[6];
  EXPECT_EQ(QZAtomSmallestRingSize(*bridgehead), 5u);
  EXPECT_TRUE(QZAtomIsInRingOfSize(*bridgehead, 5));
  EXPECT_TRUE(QZAtomIsInRingOfSize(*bridgehead, 6));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*bridgehead, 7));
  EXPECT_EQ(QZAtomSmallestRingSize(*bridge), 5u);
  EXPECT_TRUE(QZAtomIsInRingOfSize(*bridge, 5));
  // Any ring through this atom uses the one-atom path, which leaves size 5 alone.
  EXPECT_FALSE(QZAtomIsInRingOfSize(*bridge, 6));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*bridge, 7));
  EXPECT_EQ(QZAtomSmallestRingSize(*atoms[1]), 5u);
  EXPECT_TRUE(QZAtomIsInRingOfSize(*atoms[1], 6));
}

TEST(RingSizeTests, FindRingOfSize) {
  auto mol = Cycle(6);
  QZAssignRingFlags(*mol);
  QZAtomBase* start = Atoms(*mol)[2];
  // The vector starts with an entry, so a size of 6 afterwards shows that old contents are
  // replaced and not added to.
  std::vector<QZAtomBase*> ring{start};
  ASSERT_TRUE(QZAtomFindRingOfSize(start, 6, ring));
  ASSERT_EQ(ring.size(), 6u);
  EXPECT_EQ(ring[0], start);
  EXPECT_EQ(std::set<QZAtomBase*>(ring.begin(), ring.end()).size(), 6u);
  for (std::size_t i = 0; i < ring.size(); ++i)
    EXPECT_NE(mol->GetBond(ring[i], ring[(i + 1) % ring.size()]), nullptr) << i;
  EXPECT_FALSE(QZAtomFindRingOfSize(start, 5, ring));
  // A failed search empties the vector instead of leaving the last ring in it; the same holds for
  // a null start.
  EXPECT_TRUE(ring.empty());
  ring.push_back(start);
  EXPECT_FALSE(QZAtomFindRingOfSize(nullptr, 6, ring));
  EXPECT_TRUE(ring.empty());
  EXPECT_FALSE(QZAtomFindRingOfSize(start, 7, ring));  // more than the molecule's atoms

  // Through the shared atom of naphthalene: both six-rings and the ten-ring exist.
  auto naphthalene = Naphthalene();
  QZAssignRingFlags(*naphthalene);
  QZAtomBase* fusion = Atoms(*naphthalene)[0];
  EXPECT_TRUE(QZAtomFindRingOfSize(fusion, 10, ring));
  EXPECT_EQ(ring.size(), 10u);
  EXPECT_TRUE(QZAtomFindRingOfSize(fusion, 6, ring));
  // The only rings are the two of six atoms and the outer one of ten, so nothing between those
  // sizes can be found.
  EXPECT_FALSE(QZAtomFindRingOfSize(fusion, 8, ring));
}

// The bounded search: a ring of 12 takes 11 steps; fewer stop it, and a search that
// fails within the bound is not reported as stopped.
TEST(RingSizeTests, FindRingOfSizeWithinSteps) {
  auto mol = Cycle(12);
  QZAssignRingFlags(*mol);
  QZAtomBase* start = Atoms(*mol)[0];
  std::vector<QZAtomBase*> ring;
  // Starting from true shows that a successful search sets it to false.
  bool exhausted = true;
  EXPECT_TRUE(QZAtomFindRingOfSize(start, 12, ring, 11, exhausted));
  EXPECT_FALSE(exhausted);
  EXPECT_EQ(ring.size(), 12u);
  EXPECT_FALSE(QZAtomFindRingOfSize(start, 12, ring, 10, exhausted));
  EXPECT_TRUE(exhausted);
  EXPECT_TRUE(ring.empty());
  auto naphthalene = Naphthalene();
  QZAssignRingFlags(*naphthalene);
  // This search fails because there is no such ring, well within its steps. The flag staying false
  // is how a caller tells that from a search that gave up.
  EXPECT_FALSE(QZAtomFindRingOfSize(Atoms(*naphthalene)[0], 8, ring, 1000, exhausted));
  EXPECT_FALSE(exhausted);
}

// Large graphs: walks keep their state on the heap, never on the call stack.

TEST(RingLargeTests, LongChainAndLargeRing) {
  constexpr unsigned kAtoms = 100000;
  auto chain = std::make_unique<QZGraphMolecule>();
  QZAtomBase* previous = chain->NewAtom(6u);
  for (unsigned i = 1; i < kAtoms; ++i) {
    QZAtomBase* atom = chain->NewAtom(6u);
    chain->NewBond(previous, atom, 1);
    previous = atom;
  }
  QZAssignRingFlags(*chain);
  // A null result means that no atom in the whole chain matches, which tests every flag with one
  // call.
  EXPECT_EQ(chain->GetAtom(QZAtomIsInRing()), nullptr);
  EXPECT_EQ(chain->GetBond(QZBondIsInRing()), nullptr);
  EXPECT_EQ(RingSystems(*chain), 0u);

  auto ring = Cycle(kAtoms);
  QZAssignRingFlags(*ring);
  // The negated predicate looks for an atom outside the ring, so null means that all of them are
  // flagged.
  EXPECT_EQ(ring->GetAtom(QZSystem::QZNot<QZAtomBase>(QZAtomIsInRing())), nullptr);
  EXPECT_EQ(RingSystems(*ring), 1u);
  QZAtomBase* atom = Atoms(*ring)[kAtoms / 2];
  EXPECT_EQ(QZAtomSmallestRingSize(*atom), kAtoms);
  EXPECT_EQ(QZBondSmallestRingSize(*Bonds(*ring)[0]), kAtoms);
  EXPECT_TRUE(QZAtomIsInRingOfSize(*atom, kAtoms));
  // The single ring has every atom in it, so a size one short must fail.
  EXPECT_FALSE(QZAtomIsInRingOfSize(*atom, kAtoms - 1));

  // A small molecule after the large ones (the search's work arrays are kept between
  // calls): a five-ring with a two-atom tail.
  auto small = BuildMol({6, 6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {4, 5}, {5, 6}});
  QZAssignRingFlags(*small);
  // Marks left over from the large ring would show up here as wrong flags on atoms 5 and 6.
  std::vector<bool> inRing;
  for (QZAtomBase* a : Atoms(*small)) inRing.push_back(a->IsInRing());
  EXPECT_EQ(inRing, (std::vector<bool>{true, true, true, true, true, false, false}));
  EXPECT_EQ(RingSystems(*small), 1u);
}

TEST(RingLargeTests, LargeFusedRingSystem) {
  // A ladder of 20,000 fused four-membered rings (40,002 atoms).
  constexpr unsigned kRungs = 20001;
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> top, bottom;
  for (unsigned i = 0; i < kRungs; ++i) {
    top.push_back(mol.NewAtom(6u));
    bottom.push_back(mol.NewAtom(6u));
    // Rung i joins top[i] and bottom[i]; from the second rung on, two rails tie it to the one
    // before and close a square.
    mol.NewBond(top[i], bottom[i], 1);
    if (i > 0) {
      mol.NewBond(top[i - 1], top[i], 1);
      mol.NewBond(bottom[i - 1], bottom[i], 1);
    }
  }
  QZAssignRingFlags(mol);
  // Rungs and rails alike border a square, so no chain bond may be found.
  EXPECT_EQ(mol.GetBond(QZBondIsInChain()), nullptr);
  EXPECT_EQ(RingSystems(mol), 1u);
  EXPECT_EQ(QZAtomSmallestRingSize(*top[kRungs / 2]), 4u);
  // A ring spanning k squares has 2(k + 1) atoms: 4 for one, 6 for two and 40 for nineteen. Odd
  // sizes such as 5 and 41 cannot occur, and the middle rung is far enough from both ends for all
  // of these to fit.
  EXPECT_TRUE(QZAtomIsInRingOfSize(*top[kRungs / 2], 6));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*top[kRungs / 2], 5));
  // A long ring of this ladder: pruning keeps the exact-size search quick.
  EXPECT_TRUE(QZAtomIsInRingOfSize(*top[kRungs / 2], 40));
  EXPECT_FALSE(QZAtomIsInRingOfSize(*top[kRungs / 2], 41));
}

}  // namespace
}  // namespace QZChem
