#include "chem/screen/ring_substitution.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/screen_inputs.h"
#include "chem/search/sub_search.h"
#include "system/predicate.h"

namespace QZChem {
namespace {

using Testing::ScreenMolecule;
using Testing::ScreenQuery;

// What the counters of one ring size say about a structure at the distances 1, 2 and 3,
// read as a molecule and as a query.
struct Answers {
  std::uint32_t systems = 0;
  std::vector<std::uint32_t> pairs;
  std::vector<bool> hetero;
  std::vector<bool> element;     // the element pair asked for
  std::vector<bool> ringBranch;  // the ring element with a branch asked for
};

struct Ask {
  unsigned n = 6;
  int z1 = 6;
  int z2 = 8;
  int ringZ = 7;
  int branchE = 6;
};

// The counters of one side, molecule or query.
template <class Target>
struct Counters {
  using Parts = const QZScreenRingParts&;
  std::uint32_t (*pairs)(const Target&, unsigned, unsigned, std::uint32_t, Parts, Parts);
  bool (*hasPair)(const Target&, unsigned, unsigned, std::uint32_t, Parts, Parts);
  bool (*hetero)(const Target&, unsigned, unsigned, std::uint32_t, Parts, Parts);
  bool (*element)(const Target&, unsigned, unsigned, int, int, std::uint32_t, Parts, Parts);
  bool (*ringBranch)(const Target&, unsigned, unsigned, int, int, std::uint32_t, Parts, Parts);
};
const Counters<QZMolBase> kMolecule{&QZScreenCountRingBranchPairs, &QZScreenHasRingBranchPair,
                                    &QZScreenHasHeteroRingBranchPair, &QZScreenHasElementRingBranchPair,
                                    &QZScreenHasRingElementWithBranch};
const Counters<QZQMolBase> kQuery{&QZScreenQueryCountRingBranchPairs, &QZScreenQueryHasRingBranchPair,
                                  &QZScreenQueryHasHeteroRingBranchPair, &QZScreenQueryHasElementRingBranchPair,
                                  &QZScreenQueryHasRingElementWithBranch};

template <class Target>
Answers AnswersOf(const Target& target, const Ask& ask, const Counters<Target>& side) {
  QZScreenRingParts atomParts;
  QZScreenRingParts bondParts;
  Answers answers;
  const std::uint32_t count = answers.systems = QZScreenNumberRingSizeSystems(target, ask.n, atomParts, bondParts);
  for (unsigned a = 1; a <= 3; ++a) {
    const std::uint32_t pairs = side.pairs(target, a, ask.n, count, atomParts, bondParts);
    EXPECT_EQ(side.hasPair(target, a, ask.n, count, atomParts, bondParts), pairs != 0);
    answers.pairs.push_back(pairs);
    answers.hetero.push_back(side.hetero(target, a, ask.n, count, atomParts, bondParts));
    answers.element.push_back(side.element(target, a, ask.n, ask.z1, ask.z2, count, atomParts, bondParts));
    answers.ringBranch.push_back(
        side.ringBranch(target, a, ask.n, ask.ringZ, ask.branchE, count, atomParts, bondParts));
  }
  return answers;
}

using B = std::vector<bool>;
using U = std::vector<std::uint32_t>;
const B kNone{false, false, false};

struct Case {
  const char* smiles;
  Ask ask;
  std::uint32_t systems;
  U pairs;
  B hetero;
  B element;
  B ringBranch;
};

void ExpectAnswers(const Answers& got, const Case& c, const std::string& side) {
  const std::string what = side + " " + c.smiles;
  EXPECT_EQ(got.systems, c.systems) << what;
  EXPECT_EQ(got.pairs, c.pairs) << what;
  EXPECT_EQ(got.hetero, c.hetero) << what;
  EXPECT_EQ(got.element, c.element) << what;
  EXPECT_EQ(got.ringBranch, c.ringBranch) << what;
}

// Single-ring and fused systems read the same as molecules and as queries.
TEST(RingSubstitution, PairsOnRings) {
  const Ask z68{};
  const Ask z86{.z1 = 8, .z2 = 6};
  const Ask ringN7{.ringZ = 7, .branchE = 7};
  const Ask five{.n = 5};
  const Case cases[] = {
      {"Cc1ccccc1", z68, 1, {0, 0, 0}, kNone, kNone, kNone},
      {"Cc1ccccc1C", z68, 1, {1, 0, 0}, kNone, kNone, kNone},
      {"Cc1cccc(C)c1", z68, 1, {0, 1, 0}, kNone, kNone, kNone},
      {"Cc1ccc(C)cc1", z68, 1, {0, 0, 1}, kNone, kNone, kNone},
      {"c1ccc2ccccc2c1", z68, 1, {1, 0, 0}, kNone, kNone, kNone},
      {"Oc1ccccc1O", z68, 1, {1, 0, 0}, {true, false, false}, kNone, kNone},
      {"Oc1ccccc1", z68, 1, {0, 0, 0}, kNone, kNone, kNone},
      {"Cc1ccccc1O", z68, 1, {1, 0, 0}, kNone, {true, false, false}, kNone},
      {"Cc1ccccc1O", z86, 1, {1, 0, 0}, kNone, {true, false, false}, kNone},
      {"Cc1ccccn1", z68, 1, {0, 0, 0}, kNone, kNone, {true, false, false}},
      {"Cc1cccnc1", z68, 1, {0, 0, 0}, kNone, kNone, {false, true, false}},
      {"Cc1ccncc1", z68, 1, {0, 0, 0}, kNone, kNone, {false, false, true}},
      {"Cc1ccccn1", ringN7, 1, {0, 0, 0}, kNone, kNone, kNone},
      // The fusion atoms one and two bonds from the nitrogen carry carbons of the other ring.
      {"c1ccc2ncccc2c1", z68, 1, {1, 0, 0}, kNone, kNone, {true, true, false}},
      {"c1ccccc1", z68, 1, {0, 0, 0}, kNone, kNone, kNone},
      {"C1CCCCC1", z68, 1, {0, 0, 0}, kNone, kNone, kNone},
      {"CC1CCCC1C", z68, 0, {0, 0, 0}, kNone, kNone, kNone},
      {"CC1CCCC1C", five, 1, {1, 0, 0}, kNone, kNone, kNone},
      // Two four-rings: the bridgeheads are bonded and, round the six-ring, para.
      {"C12CCC1CC2", z68, 1, {1, 0, 1}, kNone, kNone, kNone},
  };
  for (const Case& c : cases) {
    ExpectAnswers(AnswersOf<QZMolBase>(*ScreenMolecule(c.smiles), c.ask, kMolecule), c, "molecule");
    ExpectAnswers(AnswersOf<QZQMolBase>(*ScreenQuery(c.smiles), c.ask, kQuery), c, "query");
  }
}

// A bond across a system makes the shortest path shorter; the molecule still has the
// meta pair of its query 1,3-dimethylcyclohexane (which matches it).
TEST(RingSubstitution, MoleculeKeepsLongerPaths) {
  const Ask ask{};
  const auto molecule = ScreenMolecule("CC12CCCC1(C)C2");
  ASSERT_TRUE(QZSubSearch("CC1CC(C)CCC1").SingleMatch(*molecule));
  const Answers mol = AnswersOf<QZMolBase>(*molecule, ask, kMolecule);
  EXPECT_EQ(mol.pairs, (U{1, 1, 0}));
  // The shortest path between the bridgeheads 1 and 5 is their own bond: by it alone the
  // molecule would lose the pair.
  EXPECT_FALSE(QZScreenHasRingPathOfLength(molecule->GetAtom(QZHasIdx<QZAtomBase>(1)),
                                           molecule->GetAtom(QZHasIdx<QZAtomBase>(5)),
                                           QZSystem::QZIsFalse<QZBondBase>(), 6, 3));
  EXPECT_EQ(AnswersOf<QZQMolBase>(*ScreenQuery("CC1CC(C)CCC1"), ask, kQuery).pairs, (U{0, 1, 0}));
}

TEST(RingSubstitution, NumberingMarksSystemsAndTheirBonds) {
  // Biphenyl: two systems of six atoms; the bond between them belongs to neither.
  const auto biphenyl = ScreenMolecule("c1ccccc1-c1ccccc1");
  QZScreenRingParts atomParts;
  QZScreenRingParts bondParts{7, 7};
  EXPECT_EQ(QZScreenNumberRingSizeSystems(*biphenyl, 6, atomParts, bondParts), 2u);
  EXPECT_EQ(atomParts, (QZScreenRingParts{1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}));
  const std::unique_ptr<QZBondIter> bonds(biphenyl->GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase& bond = *bonds->Target();
    const std::uint32_t expected = bond.IsInRing() ? atomParts[bond.GetBeginAtom()->GetIdx()] : 0;
    EXPECT_EQ(bondParts.at(bond.GetIdx()), expected) << bond.GetIdx();
  }
  // No ring of the size: 0, every atom unnumbered, the bond parts untouched.
  bondParts = {7};
  EXPECT_EQ(QZScreenNumberRingSizeSystems(*biphenyl, 5, atomParts, bondParts), 0u);
  EXPECT_EQ(atomParts, QZScreenRingParts(12, 0));
  EXPECT_EQ(bondParts, QZScreenRingParts{7});
  // With no system every counter answers at once, whatever the parts say.
  const QZScreenRingParts none;
  EXPECT_EQ(QZScreenCountRingBranchPairs(*biphenyl, 1, 6, 0, none, none), 0u);
  EXPECT_FALSE(QZScreenHasElementRingBranchPair(*biphenyl, 1, 6, 6, 6, 0, none, none));
  EXPECT_FALSE(QZScreenHasRingElementWithBranch(*biphenyl, 1, 6, 6, 6, 0, none, none));
}

TEST(RingSubstitution, RingPathOfLength) {
  // Bicyclo[2.2.0]hexane's bridgeheads 0 and 3: bonded, and four atoms apart round the
  // six-ring once that bond is avoided, which only six- and seven-ring systems ask for.
  const auto mol = ScreenMolecule("C12CCC1CC2");
  QZAtomBase* x = mol->GetAtom(QZHasIdx<QZAtomBase>(0));
  QZAtomBase* y = mol->GetAtom(QZHasIdx<QZAtomBase>(3));
  const QZSystem::QZIsFalse<QZBondBase> none;
  EXPECT_TRUE(QZScreenHasRingPathOfLength(x, y, none, 6, 2));
  EXPECT_FALSE(QZScreenHasRingPathOfLength(x, y, none, 6, 3));
  EXPECT_TRUE(QZScreenHasRingPathOfLength(x, y, none, 6, 4));
  EXPECT_FALSE(QZScreenHasRingPathOfLength(x, y, none, 5, 4));
  EXPECT_FALSE(QZScreenHasRingPathOfLength(x, x, none, 6, 1));
  EXPECT_FALSE(QZScreenHasRingPathOfLength(x, nullptr, none, 6, 2));
  // Every bond excluded: no path at all.
  EXPECT_FALSE(QZScreenHasRingPathOfLength(x, y, QZSystem::QZIsTrue<QZBondBase>(), 6, 2));
}

}  // namespace
}  // namespace QZChem
