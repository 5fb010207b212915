#include "chem/screen/ring_searches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/rings.h"
#include "chem/screen/screen_inputs.h"
#include "chem/search/smarts_parser.h"
#include "chem/smiles/read_smiles.h"
#include "common/honeycomb.h"

namespace QZChem {
namespace {

using Testing::KekuleMolecule;
using Testing::ScreenMolecule;
using Testing::ScreenQuery;

std::size_t Length(QZRingIter& it) {
  std::size_t n = 0;
  for (; it.IsValid(); it.Next()) ++n;
  return n;
}

TEST(RingSearches, SearchTableCoversSizesThreeToThirty) {
  EXPECT_EQ(QZGetRingSizePattern(2), nullptr);
  EXPECT_EQ(QZGetRingSizePattern(31), nullptr);
  for (unsigned n = 3; n <= 30; ++n) {
    const QZSubSearch* search = QZGetRingSizePattern(n);
    ASSERT_NE(search, nullptr) << n;
    EXPECT_TRUE(search->IsValid()) << n;
    EXPECT_EQ(search->GetMatchLimit(), 4096u) << n;
    EXPECT_EQ(search->GetQueryMol().NumAtoms(), n);
    EXPECT_EQ(search->GetQueryMol().NumBonds(), n);
  }
  EXPECT_EQ(QZGetRingSizePattern(6), QZGetRingSizePattern(6)) << "one shared table";
}

TEST(RingSearches, RingCountsBySize) {
  struct Case {
    const char* smiles;
    unsigned n;
    std::uint32_t rings;
  };
  const Case cases[] = {
      {"c1ccc2ccccc2c1", 6, 2},  {"c1ccc2ccccc2c1", 10, 1}, {"c1ccc2ccccc2c1", 5, 0},
      {"C1CC1", 3, 1},           {"C1CC1", 4, 0},           {"C12C3C4C1C5C2C3C45", 4, 6},  // cubane faces
      {"CCCCCC", 6, 0},          {"c1ccccc1", 2, 0},        {"c1ccccc1", 31, 0},
      {"C1CCC2(CC1)CCCC2", 6, 1}, {"C1CCC2(CC1)CCCC2", 5, 1}, {"C1CCC2(CC1)CCCC2", 10, 0},
  };
  for (const Case& c : cases) {
    const auto mol = ScreenMolecule(c.smiles);
    EXPECT_EQ(QZScreenCountRingsOfSize(*mol, c.n), c.rings) << c.smiles << " " << c.n;
    const std::unique_ptr<QZRingIter> rings(QZScreenRingsOfSize(*mol, c.n));
    EXPECT_EQ(Length(*rings), c.rings) << c.smiles << " " << c.n;
  }
}

// The atom sets of the unique matches of the ring-size search, sorted.
std::set<std::vector<unsigned>> MatchedAtomSets(const QZMolBase& mol, unsigned n) {
  std::set<std::vector<unsigned>> sets;
  const std::unique_ptr<QZSystem::QZIterBase<QZMatchBase>> matches(QZGetRingSizePattern(n)->Match(mol, true));
  for (; matches->IsValid(); matches->Next()) {
    std::vector<unsigned> atoms;
    const std::unique_ptr<QZAtomIter> a(matches->Target()->GetTargetAtoms());
    for (; a->IsValid(); a->Next()) atoms.push_back(a->Target()->GetIdx());
    std::sort(atoms.begin(), atoms.end());
    sets.insert(std::move(atoms));
  }
  return sets;
}

// The rings the walk finds, as sorted atom sets; every ring once, each a closed chain of
// its bonds in ring order.
std::set<std::vector<unsigned>> WalkedAtomSets(const QZMolBase& mol, unsigned n) {
  std::set<std::vector<unsigned>> sets;
  std::size_t rings = 0;
  QZScreenVisitRingsOfSize(mol, n, kQZRingMatchLimit, [&](const QZScreenRingPath& ring) {
    ++rings;
    EXPECT_EQ(ring.atoms.size(), n);
    EXPECT_EQ(ring.bonds.size(), n);
    std::vector<unsigned> atoms;
    for (std::size_t i = 0; i < ring.atoms.size(); ++i) {
      atoms.push_back(ring.atoms[i]->GetIdx());
      EXPECT_EQ(ring.bonds[i], mol.GetBond(ring.atoms[i], ring.atoms[(i + 1) % ring.atoms.size()]));
    }
    std::sort(atoms.begin(), atoms.end());
    sets.insert(std::move(atoms));
  });
  EXPECT_EQ(rings, sets.size()) << "each atom set once";
  return sets;
}

// The rings come from a walk of the cycles; they are the unique matches of the ring-size
// search (by atom set) on cages, where cycles of one atom set differ in their bonds
// (cubane's six eight-rings are one atom set), and the counts agree with them.
TEST(RingSearches, CountsAgreeWithTheSearch) {
  const char* const structures[] = {
      "C12C3C4C1C5C2C3C45",                            // cubane
      "c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67",        // coronene
      "C1CC2CCC1C2", "C12C3C1C23",                     // norbornane, tetrahedrane
      "CC(C)CCCC(C)C1CCC2C1(CCC3C2CC=C4C3(CCC(C4)O)C)C",  // cholesterol
      "C1CC2CC3CC1CC(C2)C3",                           // adamantane
  };
  for (const char* smiles : structures) {
    const auto mol = ScreenMolecule(smiles);
    for (unsigned n = 3; n <= 30; ++n) {
      const std::set<std::vector<unsigned>> walked = WalkedAtomSets(*mol, n);
      EXPECT_EQ(walked, MatchedAtomSets(*mol, n)) << smiles << " " << n;
      EXPECT_EQ(QZScreenCountRingsOfSize(*mol, n), walked.size()) << smiles << " " << n;
    }
  }
  // Dodecahedrane: twelve five-rings, 30 eight-rings, one atom set of all twenty.
  const auto dodecahedrane = ScreenMolecule("C12C3C4C5C1C6C7C2C8C3C9C4C%10C5C6C%11C7C8C9C%10%11");
  EXPECT_EQ(QZScreenCountRingsOfSize(*dodecahedrane, 5), 12u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*dodecahedrane, 20), 1u);
  for (const unsigned n : {6u, 8u, 9u, 10u, 12u}) {
    const std::unique_ptr<QZRingIter> rings(QZScreenRingsOfSize(*dodecahedrane, n));
    EXPECT_EQ(QZScreenCountRingsOfSize(*dodecahedrane, n), Length(*rings)) << n;
  }
  // C60: the counts stop at the limit.
  const auto c60 = ScreenMolecule(
      "C12=C3C4=C5C6=C1C7=C8C9=C1C%10=C%11C(=C29)C3=C2C3=C4C4=C5C5=C9C6=C7C6=C7C8=C1C1=C8C%10=C%10C%11"
      "=C2C2=C3C3=C4C4=C5C5=C%11C%12=C(C6=C95)C7=C1C1=C%12C5=C%11C4=C3C3=C5C(=C81)C%10=C23");
  EXPECT_EQ(QZScreenCountRingsOfSize(*c60, 5), 12u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*c60, 6), 20u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*c60, 9), 60u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*c60, 24), 4096u);
}

TEST(RingSearches, RingsHoldAtomsAndBondsInRingOrder) {
  const auto mol = ScreenMolecule("c1ccc2ccccc2c1");
  const std::unique_ptr<QZRingIter> rings(QZScreenRingsOfSize(*mol, 10));
  ASSERT_TRUE(rings->IsValid());
  const QZAtomBondSet& ring = *rings->Target();
  ASSERT_EQ(ring.NumAtoms(), 10u);
  ASSERT_EQ(ring.NumBonds(), 10u);
  std::vector<QZAtomBase*> atoms;
  const std::unique_ptr<QZAtomIter> a(ring.GetAtoms());
  for (; a->IsValid(); a->Next()) atoms.push_back(a->Target());
  const std::unique_ptr<QZBondIter> b(ring.GetBonds());
  for (std::size_t i = 0; b->IsValid(); b->Next(), ++i)
    EXPECT_EQ(b->Target(), mol->GetBond(atoms[i], atoms[(i + 1) % atoms.size()])) << i;
  // A copy of the iterator keeps its own rings and position.
  const std::unique_ptr<QZRingIter> copy(rings->CreateCopy());
  rings->Next();
  EXPECT_FALSE(rings->IsValid());
  EXPECT_TRUE(copy->IsValid());
}

TEST(RingSearches, EmptyIteratorWithoutSearch) {
  const auto mol = ScreenMolecule("c1ccccc1");
  for (const unsigned n : {0u, 2u, 31u, 100u}) {
    const std::unique_ptr<QZRingIter> rings(QZScreenRingsOfSize(*mol, n));
    EXPECT_FALSE(rings->IsValid()) << n;
    const std::unique_ptr<QZRingIter> copy(rings->CreateCopy());
    EXPECT_FALSE(copy->IsValid()) << n;
    for (const int mode : {1, 2, 3}) EXPECT_EQ(QZScreenCountAromaticRingsOfSize(*mol, n, mode), 0u);
  }
}

TEST(RingSearches, AromaticRingsOfMolecules) {
  struct Case {
    const char* smiles;
    bool kekule;  // read as written, without aromatic flags
    unsigned n;
    std::uint32_t modes[3];
  };
  const Case cases[] = {
      {"c1ccccc1", false, 6, {1, 1, 1}},
      {"C1=CC=CC=C1", true, 6, {0, 1, 0}},
      {"C1=CCC=CC1", true, 6, {0, 0, 0}},
      {"C1CCCCC1", false, 6, {0, 0, 0}},
      {"c1ccc2ccccc2c1", false, 6, {2, 2, 2}},
      {"c1ccc2ccccc2c1", false, 10, {1, 1, 1}},
      {"c1cc[nH]c1", false, 5, {1, 1, 1}},
      {"C1=CC=CC1", true, 5, {0, 0, 0}},  // no alternation rule for five-rings
      {"O=C1C=CC(=O)C=C1", false, 6, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto mol = c.kekule ? KekuleMolecule(c.smiles) : ScreenMolecule(c.smiles);
    for (const int mode : {1, 2, 3}) {
      EXPECT_EQ(QZScreenCountAromaticRingsOfSize(*mol, c.n, mode), c.modes[mode - 1])
          << c.smiles << " size " << c.n << " mode " << mode;
      const std::unique_ptr<QZRingIter> rings(QZScreenAromaticRingsOfSize(*mol, c.n, mode));
      EXPECT_EQ(Length(*rings), c.modes[mode - 1]) << c.smiles << " size " << c.n << " mode " << mode;
    }
  }
}

// Mode 2 reads a six-ring as aromatic from its bonds: at least one aromatic bond and at
// least three that are aromatic or single.
TEST(RingSearches, ModeTwoReadsSixRingBonds) {
  struct Case {
    unsigned aromaticBonds;  // bonds 0 .. k-1 flagged aromatic, the others single
    std::uint32_t mode2;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{3, 1}, Case{6, 1}}) {
    const auto mol = KekuleMolecule("C1CCCCC1");
    const std::unique_ptr<QZRingIter> rings(QZScreenRingsOfSize(*mol, 6));
    ASSERT_TRUE(rings->IsValid());
    const std::unique_ptr<QZBondIter> bonds(rings->Target()->GetBonds());
    for (unsigned i = 0; bonds->IsValid() && i < c.aromaticBonds; bonds->Next(), ++i)
      bonds->Target()->SetAromatic(true);
    EXPECT_EQ(QZScreenCountAromaticRingsOfSize(*mol, 6, 2), c.mode2) << c.aromaticBonds;
    EXPECT_EQ(QZScreenCountAromaticRingsOfSize(*mol, 6, 3), 0u) << c.aromaticBonds;
  }
  // Double bonds alone do not make k: two aromatic bonds and four double ones fail.
  const auto mol = KekuleMolecule("C1=CC=CC=C1");
  const std::unique_ptr<QZBondIter> bonds(mol->GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->GetOrder() == 1) bonds->Target()->SetOrder(2);
  EXPECT_EQ(QZScreenCountAromaticRingsOfSize(*mol, 6, 2), 0u);
}

TEST(RingSearches, QueryRingsAndAromaticRings) {
  struct Case {
    const char* smarts;
    unsigned n;
    std::uint32_t rings;
    std::uint32_t modes[3];
  };
  const Case cases[] = {
      {"C1CCCCC1", 6, 1, {0, 0, 0}},
      {"c1ccccc1", 6, 1, {1, 0, 1}},  // implicit bonds are single-or-aromatic
      {"c1:c:c:c:c:c:1", 6, 1, {1, 1, 1}},
      {"[#6]1-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1", 6, 1, {0, 0, 0}},  // cyclohexane matches it
      // Cyclohexane matches this ring: it must not count as aromatic.
      {"[#6]1-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1", 6, 1, {0, 0, 0}},
      // Single-or-aromatic bonds are not read as aromatic beside a fixed one.
      {"[#6]1:[#6]-,:[#6]-,:[#6]-,:[#6]-,:[#6]-,:1", 6, 1, {0, 0, 0}},
      {"[#6]1:[#6][#6][#6][#6][#6]1", 6, 1, {0, 0, 0}},
      {"c1:c:c:c:c:C1", 6, 1, {0, 1, 0}},                // all but one fixed
      {"c1:c:c:c:c-C1", 6, 1, {0, 0, 0}},
      {"c1:c:c:c:c:c:c:1", 7, 1, {1, 1, 1}},
      {"[#6]1:[#6][#6][#6][#6][#6][#6]1", 7, 1, {0, 0, 0}},
      {"c1:c:c:n:1", 4, 1, {1, 1, 1}},
      {"c1ccc2ccccc2c1", 10, 1, {1, 0, 1}},
      {"CCCC", 4, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const auto query = ScreenQuery(c.smarts);
    EXPECT_EQ(QZScreenQueryCountRingsOfSize(*query, c.n), c.rings) << c.smarts;
    for (const int mode : {1, 2, 3}) {
      EXPECT_EQ(QZScreenQueryCountAromaticRingsOfSize(*query, c.n, mode), c.modes[mode - 1])
          << c.smarts << " mode " << mode;
      const std::unique_ptr<QZRingIter> rings(QZScreenQueryAromaticRingsOfSize(*query, c.n, mode));
      EXPECT_EQ(Length(*rings), c.modes[mode - 1]) << c.smarts << " mode " << mode;
    }
  }
}

TEST(RingSearches, QueryOfRecursiveAlternativesCountsTheSmaller) {
  const auto query = ScreenQuery("[$(c1ccccc1),$(C1CCCCC1)]");
  EXPECT_EQ(QZScreenQueryCountRingsOfSize(*query, 6), 1u);
  EXPECT_EQ(QZScreenQueryCountAromaticRingsOfSize(*query, 6, 3), 0u);
  const auto both = ScreenQuery("[$(c1ccccc1),$(c1ccncc1)]");
  EXPECT_EQ(QZScreenQueryCountAromaticRingsOfSize(*both, 6, 3), 1u);
  const auto small = ScreenQuery("[$(C1CC1),$(C1CCCCC1)]");
  EXPECT_EQ(QZScreenQueryCountRingsOfSize(*small, 6), 0u);
}

TEST(RingSearches, MarksAtomsAndBondsOnRingsOfASize) {
  struct Case {
    const char* smiles;
    unsigned n;
    std::vector<unsigned> atoms;  // marked atom indices
  };
  const Case cases[] = {
      {"c1ccc2ccccc2c1", 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"C1CC1CC1CCCC1", 3, {0, 1, 2}},
      {"C1CC1CC1CCCC1", 5, {4, 5, 6, 7, 8}},
      {"C1CC1CC1CCCC1", 6, {}},
      {"CCC", 3, {}},
  };
  for (const Case& c : cases) {
    const auto mol = ScreenMolecule(c.smiles);
    QZSystem::QZBitVector atomBits;
    QZSystem::QZBitVector bondBits;
    EXPECT_EQ(QZScreenFindRingsOfSize(*mol, c.n, atomBits, bondBits), !c.atoms.empty()) << c.smiles;
    std::vector<unsigned> marked;
    for (unsigned i = 0; i < mol->GetMaxAtomIdx(); ++i)
      if (atomBits.IsBitOn(i)) marked.push_back(i);
    EXPECT_EQ(marked, c.atoms) << c.smiles << " " << c.n;
    unsigned bonds = 0;
    for (unsigned i = 0; i < mol->GetMaxBondIdx(); ++i) bonds += bondBits.IsBitOn(i) ? 1 : 0;
    EXPECT_EQ(bonds, static_cast<unsigned>(c.atoms.size())) << c.smiles << " one ring found";
    QZSystem::QZBitVector only;
    EXPECT_EQ(QZScreenHasRingOfSize(*mol, c.n, only), !c.atoms.empty());
  }
}

TEST(RingSearches, RingOfSizesWithinRingSystems) {
  const unsigned bigRings[] = {10, 11, 12};
  const auto naphthalene = ScreenMolecule("c1ccc2ccccc2c1");
  std::vector<unsigned> parts(naphthalene->GetMaxAtomIdx());
  const unsigned count = QZDetermineRingSystems(*naphthalene, parts.data());
  EXPECT_TRUE(QZScreenHasRingOfSizes(*naphthalene, count, parts, bigRings, true));
  // Parts of at most 9 atoms rule the sizes out before any search (the ten-ring is there).
  std::vector<unsigned> split(parts.size(), 1);
  split[0] = 2;
  EXPECT_FALSE(QZScreenHasRingOfSizes(*naphthalene, 2, split, bigRings, true));
  EXPECT_FALSE(QZScreenHasRingOfSizes(*naphthalene, 0, parts, bigRings, true));
  EXPECT_FALSE(QZScreenHasRingOfSizes(*naphthalene, count, parts, std::span<const unsigned>(), true));
  const unsigned medium[] = {13, 14, 15};
  EXPECT_FALSE(QZScreenHasRingOfSizes(*naphthalene, count, parts, medium, true));
  const auto indane = ScreenMolecule("c1ccc2CCCc2c1");
  std::vector<unsigned> indaneParts(indane->GetMaxAtomIdx());
  const unsigned indaneCount = QZDetermineRingSystems(*indane, indaneParts.data());
  EXPECT_FALSE(QZScreenHasRingOfSizes(*indane, indaneCount, indaneParts, bigRings, true));
  const unsigned nine[] = {31, 9};
  EXPECT_TRUE(QZScreenHasRingOfSizes(*indane, indaneCount, indaneParts, nine, true));
  // Bipartite ring bonds have no odd cycle: anthracene's fourteen-ring is found, and odd
  // sizes are not searched for; azulene's rings are odd.
  const struct {
    const char* smiles;
    std::vector<unsigned> sizes;
    bool found;
  } cases[] = {{"c1ccc2cc3ccccc3cc2c1", {11, 13, 14}, true},
               {"c1ccc2cc3ccccc3cc2c1", {11, 13}, false},
               {"c1ccc2cccc2cc1", {7}, true},
               {"c1ccc2cccc2cc1", {9}, false}};
  for (const auto& c : cases) {
    const auto mol = ScreenMolecule(c.smiles);
    std::vector<unsigned> molParts(mol->GetMaxAtomIdx() + 1u);
    const unsigned molCount = QZDetermineRingSystems(*mol, molParts.data());
    EXPECT_EQ(QZScreenHasRingOfSizes(*mol, molCount, molParts, c.sizes, true), c.found) << c.smiles;
  }
}

// A honeycomb flake of carbons, prepared: every cycle is even; its cycles of 4h + 2 - 2i
// atoms enclose h hexagons around i inner atoms (12: three around one atom), so there is
// no 4- or 8-cycle.
std::unique_ptr<QZGraphMolecule> Flake(unsigned rows, unsigned columns) {
  auto mol = Testing::Honeycomb(rows, columns, 6);
  QZScreenPerceiveMolecule(*mol);
  return mol;
}

TEST(RingSearches, FlakesFinishWithinTheBudget) {
  for (const auto& [rows, columns] : {std::pair<unsigned, unsigned>{8, 8}, {10, 10}}) {
    const auto flake = Flake(rows, columns);
    std::vector<unsigned> parts(flake->GetMaxAtomIdx() + 1u);
    const unsigned systems = QZDetermineRingSystems(*flake, parts.data());
    ASSERT_EQ(systems, 1u);
    for (unsigned n = 3; n <= 30; ++n) {
      const QZRingSearchOutcome any = QZScreenSearchRingsOfSize(*flake, n, 1);
      EXPECT_FALSE(any.budgetSpent) << rows << "x" << columns << " " << n << ": " << any.steps << " steps";
      const bool expected = n % 2 == 0 && n != 4 && n != 8;
      EXPECT_EQ(any.rings, expected ? 1u : 0u) << rows << "x" << columns << " " << n;
      if (n % 2 == 1) EXPECT_EQ(any.steps, 0u) << "odd sizes are not walked in a bipartite system";
      const unsigned sizes[] = {n};
      EXPECT_EQ(QZScreenHasRingOfSizes(*flake, systems, parts, sizes, false), expected) << n;
    }
    for (unsigned n = 3; n <= 9; ++n) {
      const QZRingSearchOutcome all = QZScreenSearchRingsOfSize(*flake, n, 4096);
      EXPECT_FALSE(all.budgetSpent) << rows << "x" << columns << " " << n << ": " << all.steps << " steps";
    }
    // Hexagons: (rows - 1) row pairs of (columns - 1) / 2 faces.
    EXPECT_EQ(QZScreenCountRingsOfSize(*flake, 6), (rows - 1) * ((columns - 1) / 2));
  }
}

// A search that spends its budget takes the rings as present on the molecule side, at
// every count, and as absent on the query side, even where there are none.
TEST(RingSearches, SpentBudgetMeansPresentForMoleculesAbsentForQueries) {
  const auto cubane = ScreenMolecule("C12C3C4C1C5C2C3C45");
  const QZRingSearchOutcome spent = QZScreenSearchRingsOfSize(*cubane, 4, 4096, 3);
  EXPECT_TRUE(spent.budgetSpent);
  EXPECT_EQ(spent.steps, 3u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*cubane, 4, 3), 4096u);
  EXPECT_EQ(QZScreenCountRingsOfSize(*cubane, 4), 6u);
  const auto cubaneQuery = ScreenQuery("C12C3C4C1C5C2C3C45");
  EXPECT_EQ(QZScreenQueryCountRingsOfSize(*cubaneQuery, 4, 3), 0u);
  EXPECT_EQ(QZScreenQueryCountRingsOfSize(*cubaneQuery, 4), 6u);
  // Anthracene has no twelve-ring; a spent search still reports one for the molecule.
  const unsigned twelve[] = {12};
  const unsigned fourteen[] = {14};
  const auto anthracene = ScreenMolecule("c1ccc2cc3ccccc3cc2c1");
  std::vector<unsigned> parts(anthracene->GetMaxAtomIdx() + 1u);
  const unsigned systems = QZDetermineRingSystems(*anthracene, parts.data());
  EXPECT_FALSE(QZScreenHasRingOfSizes(*anthracene, systems, parts, twelve, true));
  EXPECT_TRUE(QZScreenHasRingOfSizes(*anthracene, systems, parts, twelve, true, 1));
  EXPECT_FALSE(QZScreenHasRingOfSizes(*anthracene, systems, parts, twelve, false, 1));
  EXPECT_TRUE(QZScreenHasRingOfSizes(*anthracene, systems, parts, fourteen, false));
  EXPECT_FALSE(QZScreenHasRingOfSizes(*anthracene, systems, parts, fourteen, false, 1));
  // Counts of the rings passing a test: none pass, yet a spent search counts the limit for
  // the molecule and none for the query.
  const auto none = [](const QZScreenRingPath&) { return false; };
  EXPECT_EQ(QZScreenCountKeptRings(*cubane, 4, true, none), 0u);
  EXPECT_EQ(QZScreenCountKeptRings(*cubane, 4, true, none, 3), kQZRingMatchLimit);
  EXPECT_EQ(QZScreenCountKeptRings(
                *cubaneQuery, 4, false, [](const QZScreenRingPath&) { return true; }, 3),
            0u);
  EXPECT_EQ(QZScreenCountKeptRings(*cubaneQuery, 4, false, [](const QZScreenRingPath&) { return true; }), 6u);
}

}  // namespace
}  // namespace QZChem
