/*
 * Checks ring counts and ring-framework tests on small structures with known answers, first for
 * molecules and then for query graphs. Most checks are table rows: each row's text is parsed
 * afresh, handed to the row's function, and the result compared with the expected value, so no row
 * depends on another. The two sides follow different rules. A molecule is counted as it stands,
 * while a query counts only what its atoms and bonds pin down, because a query count above that of
 * a molecule it matches would contradict the match.
 */
#include "chem/screen/ring_content.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chem/model/graph_mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/rings.h"
#include "chem/screen/screen_inputs.h"
#include "chem/smiles/read_smiles.h"

namespace QZChem {
namespace {

using Testing::KekuleMolecule;
using Testing::ScreenMolecule;
using Testing::ScreenQuery;

// Most limits are tested from both sides on the same ring. Pyridine has one nitrogen and five
// carbons, so it passes "hetero >= 1" and "carbons >= 5" but fails the same counts at 2 and 6.
TEST(RingContent, MoleculeCounts) {
  struct Case {
    const char* what;
    const char* smiles;
    // Wrapping each call in a lambda gives functions with different parameter lists one signature,
    // so a single loop can run them all.
    std::function<std::uint32_t(const QZMolBase&)> count;
    std::uint32_t expected;
  };
  // Pyridazine, c1cnncc1, separates the two aromatic counts: its two nitrogens give 0 for exactly
  // one and 1 for at least one. In the fused and spiro rows, naphthalene's two shared atoms are
  // fusion atoms but not bridge atoms, whereas the single shared atom of the spiro compound counts
  // as both.
  const Case cases[] = {
      {"N rings", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountRingsWithElement(m, 6, 7, 1); }, 1},
      {"hetero >= 1", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountRingsWithHetero(m, 6, 1); }, 1},
      {"hetero >= 2", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountRingsWithHetero(m, 6, 2); }, 0},
      {"carbocycles", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountCarbocycles(m, 6); }, 0},
      {"carbons >= 5", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountRingsWithCarbons(m, 6, 5); }, 1},
      {"carbons >= 6", "c1ccncc1", [](const QZMolBase& m) { return QZScreenCountRingsWithCarbons(m, 6, 6); }, 0},
      {"aromatic one N mode 2", "c1ccncc1",
       [](const QZMolBase& m) { return QZScreenCountAromaticRingsWithElementExactly(m, 6, 7, 1, 2); }, 1},
      {"aromatic one N mode 3", "c1ccncc1",
       [](const QZMolBase& m) { return QZScreenCountAromaticRingsWithElementExactly(m, 6, 7, 1, 3); }, 1},
      {"aromatic two N exactly", "c1cnncc1",
       [](const QZMolBase& m) { return QZScreenCountAromaticRingsWithElementExactly(m, 6, 7, 1, 3); }, 0},
      {"aromatic N at least", "c1cnncc1",
       [](const QZMolBase& m) { return QZScreenCountAromaticRingsWithElement(m, 6, 7, 1, 3); }, 1},
      {"carbocycles", "C1CCCCC1", [](const QZMolBase& m) { return QZScreenCountCarbocycles(m, 6); }, 1},
      {"saturated", "C1CCCCC1", [](const QZMolBase& m) { return QZScreenCountSaturatedRings(m, 6); }, 1},
      {"saturated with N", "C1CCNCC1",
       [](const QZMolBase& m) { return QZScreenCountSaturatedRingsWithElement(m, 6, 7, 1); }, 1},
      {"saturated with N", "c1ccncc1",
       [](const QZMolBase& m) { return QZScreenCountSaturatedRingsWithElement(m, 6, 7, 1); }, 0},
      {"fusion", "c1ccc2ccccc2c1", [](const QZMolBase& m) { return QZScreenCountFusionAtoms(m); }, 2},
      {"bridge", "c1ccc2ccccc2c1", [](const QZMolBase& m) { return QZScreenCountBridgeAtoms(m); }, 0},
      {"spiro fusion", "C1CCC2(CC1)CCCC2", [](const QZMolBase& m) { return QZScreenCountFusionAtoms(m); }, 1},
      {"spiro bridge", "C1CCC2(CC1)CCCC2", [](const QZMolBase& m) { return QZScreenCountBridgeAtoms(m); }, 1},
  };
  // The labels repeat between rows, so the message prints the SMILES as well to identify the
  // failing one. The molecule is a temporary that lives until the end of the statement, long
  // enough for the count to use it by reference.
  for (const Case& c : cases) EXPECT_EQ(c.count(*ScreenMolecule(c.smiles)), c.expected) << c.what << " " << c.smiles;
  // This benzene is read as written and carries no aromatic flags. It is still a carbocycle, and
  // its double bonds alone must keep it from counting as saturated.
  const auto kekule = KekuleMolecule("C1=CC=CC=C1");
  EXPECT_EQ(QZScreenCountCarbocycles(*kekule, 6), 1u);
  EXPECT_EQ(QZScreenCountSaturatedRings(*kekule, 6), 0u);
}

// Two separate conditions make a framework complex. Sharing a single bond, as decalin's rings do,
// is not enough, while the bicyclic cages qualify through their bridges. The substituted four-ring
// has no second ring at all, so only the crowding around one atom can make it true.
TEST(RingContent, ComplexRingFramework) {
  struct Case {
    const char* smiles;
    bool complex;
  };
  const Case cases[] = {
      {"C1CC2CCC1C2", true},             // norbornane: bridges of 2, 2 and 1
      {"C1CC2CC1C2", true},              // bicyclo[2.1.1]hexane
      {"C1CCC2CCCCC2C1", false},         // decalin
      {"c1ccccc1", false},
      {"CC1(C)(C)(C)CCC1", true},        // a ring atom with five heavy neighbours
      {"C1CC2CCC1CC2", true},            // bicyclo[2.2.2]octane
  };
  for (const Case& c : cases)
    EXPECT_EQ(QZScreenHasComplexRingFramework(*ScreenMolecule(c.smiles)), c.complex) << c.smiles;
}

// On a query graph a bridged topology counts only on atoms that fix their element; a ring
// atom with five heavy neighbours counts as it stands.
TEST(RingContent, QueryComplexRingFramework) {
  // The first two rows are the same norbornane skeleton and differ only in the one-atom bridge: a
  // carbon gives true, an open atom false. In the fourth row the open atoms do count as
  // neighbours; without those two the ring atom would have four, like the one in the last row,
  // which is false.
  const struct {
    const char* smarts;
    bool complex;
  } cases[] = {
      {"[#6]1-[#6]-[#6]2-[#6]-[#6]-[#6]-1-[#6]-2", true},
      {"[#6]1-[#6]-[#6]2-[#6]-[#6]-[#6]-1-*-2", false},
      {"[#6]1-[#6]-[#6]-[#6]2-[#6]-[#6]-[#6]-[#6]-[#6]-2-[#6]-1", false},
      {"[#6]-[#6]1(-[#6])(-*)(-*)-[#6]-[#6]-[#6]-1", true},
      {"[#6]-[#6]1(-[#6])-[#6]-[#6]-[#6]-[#6]-1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(QZScreenQueryHasComplexRingFramework(*ScreenQuery(c.smarts)), c.complex) << c.smarts;
}

// A query count has to hold for whatever the query can match, so anything left open lowers it. For
// recursive alternatives the smaller count wins: pyridine or piperidine gives 1, pyridine or
// cyclohexane gives 0.
TEST(RingContent, QueryCounts) {
  struct Case {
    const char* what;
    const char* smarts;
    std::function<std::uint32_t(const QZQMolBase&)> count;
    std::uint32_t expected;
  };
  // A lone atom such as [#7;r6] implies a six-ring holding one nitrogen, so it counts 1 for k = 1
  // but 0 for k = 2 or another ring size. A ring of [C,N] atoms is neither a sure carbocycle nor a
  // sure hetero ring and scores 0 in both, while [N,O] is a heteroatom either way. Bonds written ~
  // may be of any order, so that ring is not counted as saturated. In the last row the nitrogen
  // lies outside the ring, leaving six of the seven atoms.
  const Case cases[] = {
      {"N rings", "c1ccncc1", [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 1); }, 1},
      {"ring-size atom", "[#7;r6]", [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 1); },
       1},
      {"ring-size atom, other size", "[#7;r5]",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 1); }, 0},
      {"ring-size atom, k = 2", "[#7;r6]",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 2); }, 0},
      {"ring-size hetero atom", "[O;r6]",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithHetero(q, 6, 1); }, 1},
      {"alternatives", "[$(c1ccncc1),$(C1CCNCC1)]",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 1); }, 1},
      {"alternatives, one without N", "[$(c1ccncc1),$(C1CCCCC1)]",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithElement(q, 6, 7, 1); }, 0},
      {"[C,N] carbocycles", "[C,N]1[C,N][C,N][C,N][C,N][C,N]1",
       [](const QZQMolBase& q) { return QZScreenQueryCountCarbocycles(q, 6); }, 0},
      {"[C,N] hetero", "[C,N]1[C,N][C,N][C,N][C,N][C,N]1",
       [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithHetero(q, 6, 1); }, 0},
      {"[N,O] hetero", "[N,O]1CCCCC1", [](const QZQMolBase& q) { return QZScreenQueryCountRingsWithHetero(q, 6, 1); },
       1},
      {"carbocycles", "C1CCCCC1", [](const QZQMolBase& q) { return QZScreenQueryCountCarbocycles(q, 6); }, 1},
      {"saturated, explicit single", "C1-C-C-C-C-C-1",
       [](const QZQMolBase& q) { return QZScreenQueryCountSaturatedRings(q, 6); }, 1},
      {"saturated, open bonds", "[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1",
       [](const QZQMolBase& q) { return QZScreenQueryCountSaturatedRings(q, 6); }, 0},
      {"aromatic one N", "c1ccncc1",
       [](const QZQMolBase& q) { return QZScreenQueryCountAromaticRingsWithElementExactly(q, 6, 7, 1, 3); }, 1},
      // Imidazole matches n1aaaa1 with two nitrogens: an open atom may be the element.
      {"aromatic one N, open atoms", "n1aaaa1",
       [](const QZQMolBase& q) { return QZScreenQueryCountAromaticRingsWithElementExactly(q, 5, 7, 1, 3); }, 0},
      {"aromatic N at least, open atoms", "n1aaaa1",
       [](const QZQMolBase& q) { return QZScreenQueryCountAromaticRingsWithElement(q, 5, 7, 1, 3); }, 1},
      {"fixed element atoms", "C1CCCCC1N",
       [](const QZQMolBase& q) { return QZScreenQueryCountFixedElementAtoms(q, QZAtomIsInRing(), 6); }, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(c.count(*ScreenQuery(c.smarts)), c.expected) << c.what << " " << c.smarts;
  // The pair behind the exact count's rule.
  const auto imidazole = ScreenMolecule("c1cnc[nH]1");
  // Both nitrogens of imidazole lie in its five-ring, so the count for exactly one is 0. Had
  // n1aaaa1 counted 1 above, the query would demand more than this matching molecule offers.
  EXPECT_EQ(QZScreenCountAromaticRingsWithElementExactly(*imidazole, 5, 7, 1, 3), 0u);
}

}  // namespace
}  // namespace QZChem
