/*
 * Checks the screen counts that measure connected groups of atoms and those that look at what lies
 * within a number of bonds of an atom. Of and OfQuery collect five fragment sizes into one
 * Fragments value, so each structure is compared in a single step. The walk behind such sizes is
 * also run directly, with a visited vector supplied by the test. The neighbourhood tests go from
 * the set around one atom to counts over whole molecules and queries, ending with a histogram of
 * set sizes. Query results differ from molecule results wherever an element or a bond is left
 * open.
 */
#include "chem/screen/fragments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/neighbourhoods.h"
#include "chem/screen/screen_inputs.h"
#include "chem/search/query_mol.h"
#include "chem/smiles/read_smiles.h"
#include "system/predicate.h"

namespace QZChem {
namespace {

using Testing::KekuleMolecule;
using Testing::ScreenMolecule;
using Testing::ScreenQuery;

// The expected values are written as bare lists in this field order, and Of and OfQuery fill the
// fields by position too, so reordering the fields silently changes what each number is compared
// with.
struct Fragments {
  std::uint32_t carbon, saturatedCarbon, ringCarbon, saturated, ringSystem;
  bool operator==(const Fragments&) const = default;
};

// Lets a failed comparison print named sizes; without it the test library would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Fragments& f) {
  return out << "carbon " << f.carbon << ", saturated carbon " << f.saturatedCarbon << ", ring carbon "
             << f.ringCarbon << ", saturated " << f.saturated << ", ring system " << f.ringSystem;
}

Fragments Of(const QZMolBase& mol) {
  return {QZScreenLargestCarbonFragment(mol), QZScreenLargestSaturatedCarbonFragment(mol),
          QZScreenLargestCarbonRingFragment(mol), QZScreenLargestSaturatedFragment(mol),
          QZScreenLargestRingSystem(mol)};
}

Fragments OfQuery(const QZQMolBase& query) {
  return {QZScreenQueryLargestCarbonFragment(query), QZScreenQueryLargestSaturatedCarbonFragment(query),
          QZScreenQueryLargestCarbonRingFragment(query), QZScreenQuerySaturatedFragment(query),
          QZScreenLargestRingSystem(query)};
}

TEST(Fragments, Molecules) {
  // An open chain has no ring carbon and no ring system, hence the two zeros.
  EXPECT_EQ(Of(*ScreenMolecule("CCCCCC")), (Fragments{6, 6, 0, 6, 0}));
  // Kekulé benzene: three isolated single bonds.
  EXPECT_EQ(Of(*KekuleMolecule("C1=CC=CC=C1")), (Fragments{6, 2, 6, 2, 6}));
  EXPECT_EQ(Of(*ScreenMolecule("c1ccc2ccccc2c1")).ringSystem, 10u);
  // The butyl chain joins the ring in the carbon and saturated fragments, 6 + 4 = 10, but not in
  // the ring counts, which stay at 6.
  EXPECT_EQ(Of(*ScreenMolecule("C1CCCCC1CCCC")), (Fragments{10, 10, 6, 10, 6}));
  EXPECT_EQ(Of(*ScreenMolecule("C1CCC2(C1)CCCC2")).ringSystem, 9u);  // spiro: one system
  // Ethyl acetate: C-C-O-C(-C)=O; the carbonyl oxygen is left out of the single bonds.
  EXPECT_EQ(Of(*ScreenMolecule("CCOC(C)=O")), (Fragments{2, 2, 0, 5, 0}));
  // The ether oxygen splits the carbons into groups of 2 and 3, and the larger counts. The
  // saturated fragment passes through oxygen and nitrogen, so it takes in all 8 atoms.
  EXPECT_EQ(Of(*ScreenMolecule("OCCOCCCN")), (Fragments{3, 3, 0, 8, 0}));
  EXPECT_EQ(Of(QZGraphMolecule()), (Fragments{0, 0, 0, 0, 0}));
  // Two separate atoms: each is a saturated fragment of size 1, and without carbon the carbon
  // sizes are 0.
  EXPECT_EQ(Of(*ScreenMolecule("O.N")), (Fragments{0, 0, 0, 1, 0}));
}

TEST(Fragments, LongChainsNeedNoDeepStack) {
  QZGraphMolecule chain;
  QZAtomBase* last = chain.NewAtom(6u);
  // Starts at 1 because the first atom exists already. A walk that called itself once for each
  // atom would nest 100000 calls deep here.
  for (int i = 1; i < 100000; ++i) {
    QZAtomBase* next = chain.NewAtom(6u);
    chain.NewBond(last, next, 1);
    last = next;
  }
  EXPECT_EQ(QZScreenLargestCarbonFragment(chain), 100000u);
  EXPECT_EQ(QZScreenLargestSaturatedFragment(chain), 100000u);
}

TEST(Fragments, FragmentSizeMarksWhatItVisits) {
  const auto mol = ScreenMolecule("CCC(=O)CC");
  // One zeroed mark for each atom index. The vector is indexed by atom index, so it is sized by
  // the molecule's index bound.
  std::vector<unsigned char> visited(mol->GetMaxAtomIdx(), 0);
  const QZAtomBase* first = mol->GetAtom(QZIsCarbon());
  ASSERT_NE(first, nullptr);
  // The walk crosses just single bonds and enters just carbons. It reaches all five carbons
  // through the carbonyl carbon, while the oxygen at index 3 stays unmarked.
  EXPECT_EQ(QZScreenFragmentSize(*first, visited, QZIsCarbon(), QZHasOrder(1)), 5u);
  EXPECT_EQ(visited, (std::vector<unsigned char>{1, 1, 1, 0, 1, 1}));
}

// An atom or bond counts when the query settles it. In "[C,N]C[C,N]" just the middle atom is
// surely carbon, so the carbon size is 1, yet all three atoms are joined by single bonds and the
// saturated size is 3.
TEST(Fragments, Queries) {
  struct Case {
    const char* smarts;
    Fragments expected;
  };
  const Case cases[] = {
      {"CCCCCC", {6, 6, 0, 6, 0}},
      {"C=CC", {3, 2, 0, 2, 0}},  // default bond between two aliphatic atoms: single
      {"[#6]~[#6]", {2, 0, 0, 0, 0}},
      {"[#6][#6]", {2, 0, 0, 0, 0}},  // aromaticity open: the default bond may be aromatic
      {"[#6]-[#6]", {2, 2, 0, 2, 0}},
      {"[C,N]C[C,N]", {1, 1, 0, 3, 0}},
      {"[#7,#6]~[#7,#6]", {0, 0, 0, 0, 0}},  // no atom fixed to carbon
      {"C1CCCCC1", {6, 6, 6, 6, 6}},
      {"c1ccccc1", {6, 0, 6, 0, 6}},
      {"c1ccc2ccccc2c1", {10, 0, 10, 0, 10}},
      {"CCO", {2, 2, 0, 3, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(OfQuery(*ScreenQuery(c.smarts)), c.expected) << c.smarts;
}

TEST(Fragments, QueryMasks) {
  const auto query = ScreenQuery("[#6]-C=[#6,#7]c");
  QZSystem::QZBitVector atoms, bonds;
  // Atoms 0, 1 and 3 are surely carbon; atom 2 may be nitrogen, so its bit stays off.
  EXPECT_EQ(QZScreenQueryCarbonAtomMask(*query, atoms), 3u);
  EXPECT_FALSE(atoms.IsBitOn(2));
  // Bond 0 is written as single and bond 1 as double. Bond 2 is a default bond between an atom of
  // open aromaticity and an aromatic one, so it may be aromatic and is left out.
  EXPECT_EQ(QZScreenQuerySingleBondMask(*query, bonds), 1u);
  EXPECT_TRUE(bonds.IsBitOn(0));
}

TEST(Neighbourhoods, Sets) {
  const auto mol = ScreenMolecule("CC(C)CCO");
  // The one atom with three heavy neighbours, at index 1, which makes the distances below
  // unambiguous.
  const QZAtomBase* branch = mol->GetAtom(QZHasHvyDegree(3));
  ASSERT_NE(branch, nullptr);
  std::set<const QZAtomBase*> near;
  // The start atom is not part of its own neighbourhood, so radius 0 gives an empty set.
  EXPECT_EQ(QZScreenNeighbourhood(near, *branch, 0, QZSystem::QZIsTrue<QZAtomBase>()), 0u);
  EXPECT_EQ(QZScreenNeighbourhood(near, *branch, 1, QZSystem::QZIsTrue<QZAtomBase>()), 3u);
  EXPECT_EQ(QZScreenNeighbourhood(near, *branch, 2, QZSystem::QZIsTrue<QZAtomBase>()), 4u);
  EXPECT_EQ(near.count(branch), 0u);
  // Radius 3 reaches the oxygen, but the carbon test leaves it out and the count stays at 4.
  EXPECT_EQ(QZScreenNeighbourhood(near, *branch, 3, QZIsCarbon()), 4u);
  // A radius larger than the molecule gives all the other atoms: 6 less the start atom.
  EXPECT_EQ(QZScreenNeighbourhood(near, *branch, 9, QZSystem::QZIsTrue<QZAtomBase>()), 5u);
}

TEST(Neighbourhoods, NonCarbonAtoms) {
  // Ethanol with its hydrogens as atoms: O and two H next to the CH2 carbon.
  QZGraphMolecule ethanol;
  ASSERT_TRUE(QZReadSmiles(ethanol, "[H]OC([H])([H])C([H])([H])[H]"));
  ASSERT_EQ(ethanol.NumAtoms(), 9u);
  // The heavy degree tells the two carbons apart: this one has O and C as heavy neighbours, the
  // methyl carbon just C.
  const QZAtomBase* ch2 = ethanol.GetAtom(QZSystem::QZAnd<QZAtomBase>(QZIsCarbon(), QZHasHvyDegree(2)));
  ASSERT_NE(ch2, nullptr);
  EXPECT_EQ(QZScreenCountNonCarbonWithinRadius(*ch2, 1), 3u);
  // The 3 atoms one bond away, plus the hydroxyl hydrogen and the three methyl hydrogens. The
  // methyl carbon is passed through without being counted.
  EXPECT_EQ(QZScreenCountNonCarbonWithinRadius(*ch2, 2), 7u);
  EXPECT_EQ(QZScreenCountNonCarbonWithinRadius(*ch2, 0), 0u);

  struct Case {
    const char* text;
    unsigned k, r;
    std::uint32_t expected;
  };
  // O-C-C(O)O: the middle carbon has two oxygens next to it; within two bonds the first
  // carbon reaches all three.
  const Case molecules[] = {{"OCC(O)O", 2, 1, 1}, {"OCC(O)O", 2, 2, 2}, {"OCC(O)O", 3, 2, 2},
                            {"OCC(O)O", 4, 2, 0}, {"CCCC", 1, 3, 0},    {"ClC(Br)(I)F", 4, 1, 1}};
  // In "OCC(O)O" each carbon has all three oxygens within two bonds, so asking for 3 counts both
  // carbons and asking for 4 counts none.
  for (const Case& c : molecules)
    EXPECT_EQ(QZScreenCountAtomsWithNonCarbonNeighbours(*ScreenMolecule(c.text), c.k, c.r), c.expected)
        << c.text << " " << c.k << " " << c.r;
  // Halogen lists count as non-carbon; open elements and recursive SMARTS whose
  // pattern holds a halogen do not.
  const Case queries[] = {
      {"[F,Cl,Br,I]C[F,Cl,Br,I]", 2, 1, 1}, {"[N,O]C[N,O]", 2, 1, 1}, {"*C*", 2, 1, 0}, {"[$(CCl)]C[$(CCl)]", 2, 1, 0},
      {"[#6,#7]C[N,O]", 2, 1, 0},           {"OCC(O)O", 2, 2, 2},     {"[!#6]C[!#6]", 2, 1, 0},
  };
  // "[#6,#7]C[N,O]" gives 0 because one neighbour of the middle carbon may itself be carbon, which
  // leaves one sure neighbour where two are asked for.
  for (const Case& c : queries)
    EXPECT_EQ(QZScreenQueryCountAtomsWithNonCarbonNeighbours(*ScreenQuery(c.text), c.k, c.r), c.expected)
        << c.text << " " << c.k << " " << c.r;
}

TEST(Neighbourhoods, ElementNearRingAtoms) {
  struct Case {
    const char* text;
    int element;
    unsigned k, r;
    std::uint32_t expected;
  };
  const Case molecules[] = {
      {"NCc1ccccc1", 7, 1, 1, 0}, {"NCc1ccccc1", 7, 1, 2, 1}, {"Nc1ccccc1", 7, 3, 2, 1},
      {"Nc1ccccc1", 7, 4, 2, 0},  {"c1ccncc1", 7, 2, 1, 1},   {"NCCN", 7, 1, 3, 0},
  };
  // In aniline the nitrogen has three ring atoms within two bonds, the one it is attached to and
  // that one's two ring neighbours, so asking for 3 counts it and asking for 4 does not. In
  // pyridine the nitrogen is in the ring and has its two ring neighbours one bond away.
  for (const Case& c : molecules)
    EXPECT_EQ(QZScreenCountElementNearRingAtoms(*ScreenMolecule(c.text), c.element, c.k, c.r), c.expected)
        << c.text << " " << c.element << " " << c.k << " " << c.r;
  const Case queries[] = {
      {"N-c1ccccc1", 7, 1, 1, 1}, {"NC", 7, 1, 3, 0}, {"[N,O]c1ccccc1", 7, 1, 1, 0}, {"NCC1CC1", 7, 3, 3, 1},
  };
  // In "NCC1CC1" the nearest ring atom is two bonds from the nitrogen and the other two are three
  // bonds away, so radius 3 finds all three. "[N,O]" gives 0 because the element is not settled.
  for (const Case& c : queries)
    EXPECT_EQ(QZScreenQueryCountElementNearRingAtoms(*ScreenQuery(c.text), c.element, c.k, c.r), c.expected)
        << c.text << " " << c.element << " " << c.k << " " << c.r;
}

TEST(Neighbourhoods, SizeHistogram) {
  const auto propane = ScreenMolecule("CCC");
  // Starts with an entry that no call below can produce, to show that the old contents are
  // dropped.
  std::map<unsigned, int> histogram{{7, 7}};
  EXPECT_EQ(QZScreenNeighbourhoodSizeHistogram(histogram, *propane, 0, QZSystem::QZIsTrue<QZAtomBase>()), 1u);
  EXPECT_EQ(histogram, (std::map<unsigned, int>{{0, 3}}));
  // The result is the number of different sizes: each end carbon has one neighbour and the middle
  // one has two, so two sizes occur.
  EXPECT_EQ(QZScreenNeighbourhoodSizeHistogram(histogram, *propane, 1, QZSystem::QZIsTrue<QZAtomBase>()), 2u);
  EXPECT_EQ(histogram, (std::map<unsigned, int>{{1, 2}, {2, 1}}));
  // The test limits the neighbours counted, not the atoms they are counted for: O and N each find
  // two carbons, and each carbon finds the other one, so all four atoms appear.
  EXPECT_EQ(QZScreenNeighbourhoodSizeHistogram(histogram, *ScreenMolecule("OCCN"), 2, QZIsCarbon()), 2u);
  EXPECT_EQ(histogram, (std::map<unsigned, int>{{1, 2}, {2, 2}}));
  // A molecule without atoms gives 0 and still clears the histogram left by the call before.
  EXPECT_EQ(QZScreenNeighbourhoodSizeHistogram(histogram, QZGraphMolecule(), 2, QZIsCarbon()), 0u);
  EXPECT_TRUE(histogram.empty());
}

}  // namespace
}  // namespace QZChem
