/*
 * Checks the counting of atoms bonded to a ring from outside it, by element, bond order and ring
 * size, for molecules and for queries. The tables run the plain counts, Passing lists which atoms
 * qualify, and the last test replaces the single element by a set of elements. Where an atom set
 * is passed, it comes from a ring search that must run first with the same ring size. Molecules
 * count what is there, while queries count just what their element and bond settings leave no
 * doubt about.
 */
#include "chem/screen/exo_bonds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/ring_searches.h"
#include "chem/screen/screen_inputs.h"

namespace QZChem {
namespace {

using Testing::ScreenMolecule;
using Testing::ScreenQuery;

// Passed together with ring size 0, for which the atom set is not consulted.
const QZSystem::QZBitVector kNoSet;

// Indices of the atoms that pass the test with the order, without an atom set.
std::vector<unsigned> Passing(const QZMolBase& mol, int order) {
  std::vector<unsigned> passing;
  // The iterator is owned here and is freed when the function returns.
  const std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (QZScreenAtomHasExoBond(mol, *atoms->Target(), order, 0, kNoSet)) passing.push_back(atoms->Target()->GetIdx());
  return passing;
}

// The ring size is that of the ring the atom hangs from: the oxygen of cyclohexanone counts for
// size 0 (any ring) and 6 but not for 5. Cyclohexane gives 0, since its carbons are joined by ring
// bonds alone.
TEST(ExoBonds, MoleculeCounts) {
  struct Case {
    const char* smiles;
    int element;
    int order;
    unsigned ringSize;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"O=C1CCCCC1", 8, 2, 0, 1}, {"O=C1CCCCC1", 8, 1, 0, 0}, {"O=C1CCCCC1", 8, 2, 6, 1},
      {"O=C1CCCCC1", 8, 2, 5, 0}, {"Cc1ccccc1", 6, 1, 0, 1},  {"CC1CCCC1", 6, 1, 5, 1},
      {"CC1CCCC1", 6, 1, 6, 0},   {"CC1CCCC1", 6, 1, 2, 0},   {"C1CCCCC1", 6, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZScreenCountExoBondAtoms(*ScreenMolecule(c.smiles), c.element, c.order, c.ringSize), c.expected)
        << c.smiles << " " << c.element << " " << c.order << " " << c.ringSize;
}

TEST(ExoBonds, AtomsNextToFusionAtoms) {
  // Toluene: the methyl only. Naphthalene: the fusion atoms 3 and 8 and their neighbours
  // 2, 4, 7 and 9, over aromatic bonds whatever their order.
  EXPECT_EQ(Passing(*ScreenMolecule("Cc1ccccc1"), 1), std::vector<unsigned>{0});
  const auto naphthalene = ScreenMolecule("c1ccc2ccccc2c1");
  // The results for orders 1, 2 and 4 are merged, so the expected list does not depend on which
  // order each aromatic bond is stored with.
  std::vector<unsigned> passing = Passing(*naphthalene, 1);
  for (const unsigned i : Passing(*naphthalene, 2)) passing.push_back(i);
  for (const unsigned i : Passing(*naphthalene, 4)) passing.push_back(i);
  // An atom can pass for more than one order. std::unique drops just adjacent duplicates, so the
  // list has to be sorted first.
  std::sort(passing.begin(), passing.end());
  passing.erase(std::unique(passing.begin(), passing.end()), passing.end());
  EXPECT_EQ(passing, (std::vector<unsigned>{2, 3, 4, 7, 8, 9}));
}

TEST(ExoBonds, AtomSets) {
  const auto mol = ScreenMolecule("CC1CCCC1");
  QZSystem::QZBitVector five;
  // The search fills the set with the atoms of five-membered rings. The methyl carbon is not one
  // of them; it counts because its neighbour is.
  ASSERT_TRUE(QZScreenHasRingOfSize(*mol, 5, five));
  EXPECT_EQ(QZScreenCountExoBondAtomsInSet(*mol, 6, 1, 5, five), 1u);
  QZSystem::QZBitVector six;
  EXPECT_FALSE(QZScreenHasRingOfSize(*mol, 6, six));
  // The search for six found nothing and left the set empty, so no atom can hang from a ring in
  // it.
  EXPECT_EQ(QZScreenCountExoBondAtomsInSet(*mol, 6, 1, 6, six), 0u);
  EXPECT_EQ(QZScreenCountExoBondAtomsInSet(*mol, 6, 1, 0, six), 1u) << "no set applies";
}

// A query atom counts when both its element and its bond order are settled. "C~C1CCCCC1" leaves
// the order open and "[C,N]-C1CCCCC1" the element, so both give 0, while "[#6]" leaves just the
// aromaticity open and still counts.
TEST(ExoBonds, QueryCounts) {
  struct Case {
    const char* smarts;
    int element;
    int order;
    unsigned ringSize;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"C-C1CCCCC1", 6, 1, 0, 1}, {"C~C1CCCCC1", 6, 1, 0, 0}, {"C-C1CCCCC1", 6, 1, 6, 1},
      {"C-C1CCCCC1", 6, 1, 5, 0}, {"O=C1CCCCC1", 8, 2, 0, 1}, {"[#6]-C1CCCCC1", 6, 1, 0, 1},
      {"[C,N]-C1CCCCC1", 6, 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZScreenQueryCountExoBondAtoms(*ScreenQuery(c.smarts), c.element, c.order, c.ringSize), c.expected)
        << c.smarts << " " << c.element << " " << c.order << " " << c.ringSize;
}

TEST(ExoBonds, ElementSetSetter) {
  const QZScreenExoElementSetSetter setter(QZMakeNOElementSet(), 2, {});
  // The ketone oxygen and the imine nitrogen both belong to the set, and each has a double bond to
  // the ring.
  EXPECT_EQ(setter.CountInMolecule(*ScreenMolecule("O=C1CCC(=N)CC1")), 2u);
  EXPECT_EQ(setter.CountInMolecule(*ScreenMolecule("S=C1CCCCC1")), 0u);
  // An element list counts when all its elements are in the set: N and O both are, but the S of
  // "[O,S]" is not.
  EXPECT_EQ(setter.CountInQuery(*ScreenQuery("[O,N]=C1CCCCC1")), 1u);
  EXPECT_EQ(setter.CountInQuery(*ScreenQuery("[O,S]=C1CCCCC1")), 0u);
  // An atom number beyond the set's size is not in it.
  QZSystem::QZBitVector small(8);
  // Eight bits cover atom numbers 0 to 7, so iodine, number 53, lies past the end and has to read
  // as absent.
  small.SetBitOn(6);
  const QZScreenExoElementSetSetter carbon(small, 1, {});
  EXPECT_EQ(carbon.CountInMolecule(*ScreenMolecule("[I]C1CCCCC1")), 0u);
  EXPECT_EQ(carbon.CountInMolecule(*ScreenMolecule("CC1CCCCC1")), 1u);
}

}  // namespace
}  // namespace QZChem
