// The macrocycle layout: shape scoring and search, the layout of a ring system with a
// large ring, and the layout driver with the macrocycle switch.

#include "chem/depict/macrocycle_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "chem/depict/ring_paths.h"
#include "chem/model/bond.h"
#include "chem/model/mol_handle.h"
#include "chem/model/mol_merge.h"
#include "chem/model/predicates.h"
#include "chem/perceive/rings.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Coords;
using Testing::Distance;
using Testing::FromSmiles;

struct Evaluated {
  QZHexShape shape;
  std::vector<QZHexVertex> outline;
  std::vector<int> corners;
  explicit Evaluated(QZHexShape s) : shape(std::move(s)), outline(shape.Outline()), corners(shape.CornerProfile(outline)) {}
  std::size_t At(unsigned position, unsigned rotation) const { return (position + rotation) % outline.size(); }
};

// The ring of n atoms through an atom (the first by default).
std::vector<QZAtomBase*> RingOf(QZMolBase& mol, unsigned n, std::size_t start = 0) {
  QZAssignRingFlags(mol);
  std::vector<QZAtomBase*> ring;
  EXPECT_TRUE(QZFindRingPath(Atoms(mol)[start], n, ring));
  return ring;
}

TEST(MacrocycleScoreTests, PlainRingScoresZeroAtOnce) {
  // Ring atoms of degree 2 (no hydrogens): nothing to ask of the corners.
  auto mol = FromSmiles("C1CCCCCCCCCCC1");
  for (QZAtomBase* atom : Atoms(*mol)) atom->SetImplicitHCount(0);
  QZMacrocycleProfile profile;
  QZMakeMacrocycleProfile(RingOf(*mol, 12), profile);
  EXPECT_TRUE(profile.hetero.empty());
  EXPECT_TRUE(profile.substituents.empty());
  std::size_t index = 9;
  int score = -5;
  unsigned rotation = 9, counter = 0;
  const std::vector<QZHexShape> five(5, QZHexShape::MakeSpiral(12));
  ASSERT_TRUE(QZScoreHexShapes(five, {}, profile, index, score, rotation, counter));
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(rotation, 0u);
  EXPECT_EQ(counter, 1u);
  const QZMacrocycleShapeChoice choice = QZChooseMacrocycleShape(12, {}, profile);
  ASSERT_TRUE(choice.found);
  EXPECT_EQ(choice.score, 0);
  EXPECT_EQ(choice.rotation, 0u);
  EXPECT_TRUE(QZHexShapesCongruent(choice.shape, QZHexShape::MakeSpiral(12)));
}

TEST(MacrocycleScoreTests, Profile) {
  // Ring of 11 from atom 0: 0 1 2 3 4 5 9 10 11 12 13; atom 5 carries an isopropyl.
  auto mol = FromSmiles("C1CCCCC(C(C)C)CCCCO1");
  const std::vector<QZAtomBase*> ring = RingOf(*mol, 11);
  ASSERT_EQ(ring.size(), 11u);
  unsigned oxygen = 0, branched = 0;
  for (unsigned p = 0; p < ring.size(); ++p) {
    if (ring[p]->GetIdx() == 13) oxygen = p;
    if (ring[p]->GetIdx() == 5) branched = p;
  }
  QZMacrocycleProfile profile;
  profile.hetero = {7};  // cleared first
  QZMakeMacrocycleProfile(ring, profile);
  EXPECT_EQ(profile.hetero, std::vector<unsigned>{oxygen});
  // Degrees count implicit hydrogens: every carbon of the ring has a degree above 2 and
  // is listed; only atom 5's branch weighs.
  ASSERT_EQ(profile.substituents.size(), 10u);
  for (const auto& s : profile.substituents) {
    EXPECT_NE(s.position, oxygen);
    EXPECT_EQ(s.weight, s.position == branched ? 3 : 0) << s.position;
  }
}

TEST(MacrocycleScoreTests, CornerCosts) {
  const Evaluated spiral(QZHexShape::MakeSpiral(12));
  // Positions landing on the concave and convex corners at rotation 0.
  std::vector<unsigned> concave, convex;
  for (unsigned p = 0; p < 12; ++p) (spiral.corners[p] == 2 ? concave : convex).push_back(p);
  ASSERT_EQ(concave.size(), 3u);

  QZMacrocycleProfile hetero;
  hetero.hetero = {convex[0]};
  EXPECT_EQ(hetero.Score(spiral.shape, spiral.outline, spiral.corners, 0), -1);
  hetero.hetero = {concave[0]};
  EXPECT_EQ(hetero.Score(spiral.shape, spiral.outline, spiral.corners, 0), 0);

  QZMacrocycleProfile one;
  one.substituents = {{concave[0], 3}};
  EXPECT_EQ(one.Score(spiral.shape, spiral.outline, spiral.corners, 0), -30);
  one.substituents = {{convex[0], 3}};
  EXPECT_EQ(one.Score(spiral.shape, spiral.outline, spiral.corners, 0), 0);
  // The concave corners of three touching cells all point at their common vertex.
  QZMacrocycleProfile two;
  two.substituents = {{concave[0], 3}, {concave[1], 3}};
  EXPECT_EQ(two.Score(spiral.shape, spiral.outline, spiral.corners, 0), -30 - 30 - 200);
  // Two cells: the inward point of a concave corner is the other end of the shared
  // edge, itself on the outline.
  const Evaluated pair(QZHexShape({{0, 0}, {1, 0}}));
  unsigned pairConcave = 0;
  while (pair.corners[pairConcave] != 2) ++pairConcave;
  QZMacrocycleProfile edge;
  edge.substituents = {{pairConcave, 1}};
  EXPECT_EQ(edge.Score(pair.shape, pair.outline, pair.corners, 0), -10 - 400);

  // The search puts a lone heteroatom on a concave corner and stops there.
  auto mol = FromSmiles("O1CCCCCCCCCCC1");
  for (QZAtomBase* atom : Atoms(*mol)) atom->SetImplicitHCount(0);
  QZMacrocycleProfile ether;
  QZMakeMacrocycleProfile(RingOf(*mol, 12), ether);
  const QZMacrocycleShapeChoice choice = QZChooseMacrocycleShape(12, {}, ether);
  ASSERT_TRUE(choice.found);
  EXPECT_EQ(choice.score, 0);
  EXPECT_EQ(spiral.corners[spiral.At(0, choice.rotation)], 2);
  EXPECT_EQ(choice.rotation, concave[0]);
}

TEST(MacrocycleScoreTests, FusedRingFitsOnConvexCornersSharingACell) {
  const Evaluated spiral(QZHexShape::MakeSpiral(12));
  // A benzene fused across ring positions 3 and 4, leaving the macrocycle at both.
  const std::vector<QZRingAttachment> records = {{3, 0, true}, {4, 0, true}};
  int fits = 0;
  for (unsigned t = 0; t < 12; ++t) {
    const std::size_t a = spiral.At(3, t), b = spiral.At(4, t);
    bool shared = false;
    for (const QZHexCell& c : spiral.shape.VertexFreeCells(spiral.outline[a]))
      for (const QZHexCell& d : spiral.shape.VertexFreeCells(spiral.outline[b])) shared = shared || c == d;
    const bool expected = spiral.corners[a] == 1 && spiral.corners[b] == 1 && shared;
    EXPECT_EQ(QZAttachedRingsFit(records, spiral.shape, spiral.outline, spiral.corners, t), expected) << t;
    fits += expected ? 1 : 0;
  }
  EXPECT_GT(fits, 0);
  EXPECT_LT(fits, 12);
  // Fused but not leaving at an atom (the flag clear): a concave corner is fine there.
  const std::vector<QZRingAttachment> inner = {{3, 0, false}};
  for (unsigned t = 0; t < 12; ++t)
    EXPECT_EQ(QZAttachedRingsFit(inner, spiral.shape, spiral.outline, spiral.corners, t),
              !spiral.shape.VertexFreeCells(spiral.outline[spiral.At(3, t)]).empty());
}

TEST(MacrocycleScoreTests, NoSolutionAndBudget) {
  // One small ring at opposite ring positions: no cell touches both, at any rotation.
  const std::vector<QZRingAttachment> apart = {{0, 0, false}, {6, 0, false}};
  const QZMacrocycleShapeChoice none = QZChooseMacrocycleShape(12, apart, {});
  EXPECT_FALSE(none.found);
  EXPECT_LE(none.score, -1000);

  // Scoring stops after the 41st shape, skipped (empty) shapes counted.
  std::vector<QZHexShape> many(10, QZHexShape());
  many.resize(60, QZHexShape::MakeSpiral(12));
  std::size_t index = 0;
  int score = 0;
  unsigned rotation = 0, counter = 0;
  EXPECT_FALSE(QZScoreHexShapes(many, apart, {}, index, score, rotation, counter));
  EXPECT_EQ(counter, kMaxMacrocycleShapes);
  // A counter already near the end leaves room for one shape.
  counter = 40;
  EXPECT_FALSE(QZScoreHexShapes(many, apart, {}, index, score, rotation, counter));
  EXPECT_EQ(counter, 41u);

  // A search that never reaches 0 scores at most 41 shapes over its generations.
  QZMacrocycleProfile heavy;
  for (unsigned p = 0; p < 40; p += 2) heavy.substituents.push_back({p, 1});
  heavy.hetero = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39};
  const QZMacrocycleShapeChoice some = QZChooseMacrocycleShape(40, {}, heavy);
  EXPECT_TRUE(some.found);
  EXPECT_LT(some.score, 0);
  EXPECT_EQ(some.shape.Outline().size(), 40u);
}

TEST(MacrocycleScoreTests, FittingRotationBelowTheMarkIsNoSolution) {
  // A six-ring bridging ring positions 11, 0, 1 of a ring of 12 fits only with position 0
  // on a concave corner. Without substituents that scores 0; a heavy substituent there
  // costs more than 1000, and a rotation that fits but scores that low is no solution.
  const std::vector<QZRingAttachment> bridge = {{0, 0, false}, {1, 0, true}, {11, 0, true}};
  const QZMacrocycleShapeChoice light = QZChooseMacrocycleShape(12, bridge, {});
  ASSERT_TRUE(light.found);
  EXPECT_EQ(light.score, 0);
  const Evaluated e(light.shape);
  EXPECT_EQ(e.corners[e.At(0, light.rotation)], 2);
  EXPECT_TRUE(QZAttachedRingsFit(bridge, e.shape, e.outline, e.corners, light.rotation));

  QZMacrocycleProfile heavy;
  heavy.substituents.push_back({0, 150});
  EXPECT_LT(heavy.Score(e.shape, e.outline, e.corners, light.rotation), -1000);
  std::size_t index = 0;
  int score = 0;
  unsigned rotation = 0, counter = 0;
  EXPECT_FALSE(QZScoreHexShapes({light.shape}, bridge, heavy, index, score, rotation, counter));
  const QZMacrocycleShapeChoice choice = QZChooseMacrocycleShape(12, bridge, heavy);
  EXPECT_FALSE(choice.found);
  EXPECT_EQ(choice.score, -1000);
}

TEST(MacrocycleScoreTests, AttachedRings) {
  // A benzene fused to a ring of 14, and a cyclopropane hanging off by a chain: only the
  // benzene shares atoms with the large ring.
  auto mol = FromSmiles("c1ccc2c(c1)CCCCCC(CC3CC3)CCCCCC2");
  const std::vector<QZAtomBase*> ring = RingOf(*mol, 14, 3);
  ASSERT_EQ(ring.size(), 14u);
  std::vector<std::vector<QZAtomBase*>> rings;
  std::vector<QZRingAttachment> records;
  QZCollectAttachedRings(*mol, ring, 14, rings, records);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_EQ(rings[0].size(), 6u);
  ASSERT_EQ(records.size(), 2u);
  for (const QZRingAttachment& r : records) {
    EXPECT_EQ(r.ring, 0u);
    EXPECT_TRUE(r.leaves);
    EXPECT_TRUE(ring[r.position]->IsAromatic());
  }
}

// ---------------------------------------------------------------------------------
// The layout of one ring system.

std::vector<Testing::Point> AllCoords(const QZMolBase& mol) {
  std::vector<Testing::Point> out;
  for (const QZAtomBase* atom : Atoms(mol)) out.push_back(Coords(mol, atom->GetIdx()));
  return out;
}

std::vector<double> BondLengths(const QZMolBase& mol) {
  std::vector<double> out;
  for (const QZBondBase* bond : Testing::Bonds(mol))
    out.push_back(Distance(Coords(mol, bond->GetBeginAtom()->GetIdx()), Coords(mol, bond->GetEndAtom()->GetIdx())));
  return out;
}

// The closest pair of atoms that are not bonded.
double ClosestApart(const QZMolBase& mol) {
  const auto atoms = Atoms(mol);
  double best = 1e9;
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      if (!atoms[i]->IsConnected(atoms[j]))
        best = std::min(best, Distance(Coords(mol, atoms[i]->GetIdx()), Coords(mol, atoms[j]->GetIdx())));
  return best;
}

TEST(MacrocycleLayoutTests, Refusals) {
  std::string seventy = "C1";
  for (int i = 0; i < 69; ++i) seventy += "C";
  seventy += "1";
  using enum QZMacrocycleOutcome;
  const std::pair<const char*, QZMacrocycleOutcome> cases[] = {
      {"C1CCCCCCC1", TooFewAtoms},
      {"C1CCCCC1CCCCCC", NoLargeRing},
      {seventy.c_str(), NoLargeRing},             // only a ring above 64
      {"C12CCCCCCCCC1CCCCCCCC2", LargeRingJunction},  // two rings of 10 sharing a bond
  };
  for (const auto& [smiles, outcome] : cases) {
    auto mol = FromSmiles(smiles);
    const auto before = AllCoords(*mol);
    const unsigned dimension = mol->GetDimension();
    EXPECT_EQ(QZLayoutMacrocycleOutcome(*mol), outcome) << smiles;
    EXPECT_FALSE(QZLayoutMacrocycle(*mol)) << smiles;
    const auto after = AllCoords(*mol);
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i].x, after[i].x) << smiles;
      EXPECT_EQ(before[i].y, after[i].y) << smiles;
    }
    EXPECT_EQ(mol->GetDimension(), dimension);
  }
}

TEST(MacrocycleLayoutTests, CyclododecaneOnTheThreeCellSpiral) {
  auto mol = FromSmiles("C1CCCCCCCCCCC1");
  ASSERT_TRUE(QZLayoutMacrocycle(*mol));
  for (double length : BondLengths(*mol)) EXPECT_NEAR(length, 1.0, 1e-5);
  // Every atom on a lattice vertex of the spiral's outline, every angle 120 degrees.
  const std::vector<QZHexVertex> outline = QZHexShape::MakeSpiral(12).Outline();
  for (const QZAtomBase* atom : Atoms(*mol)) {
    const Testing::Point p = Coords(*mol, atom->GetIdx());
    EXPECT_EQ(p.z, 0.0);
    bool onVertex = false;
    for (const QZHexVertex& v : outline)
      onVertex = onVertex || std::hypot(p.x - QZHexVertexPosition(v).x, p.y - QZHexVertexPosition(v).y) < 1e-5;
    EXPECT_TRUE(onVertex) << atom->GetIdx();
    std::vector<Testing::Point> nbrs;
    for (const QZAtomBase* n : QZSystem::QZDrainIter(atom->GetAtoms())) nbrs.push_back(Coords(*mol, n->GetIdx()));
    ASSERT_EQ(nbrs.size(), 2u);
    EXPECT_NEAR(Testing::Angle(nbrs[0], p, nbrs[1]), 2.0943951, 1e-4);
  }
  EXPECT_GT(ClosestApart(*mol), 0.99);
}

TEST(MacrocycleLayoutTests, OddRingKeepsItsLongBond) {
  for (unsigned n : {9u, 13u, 21u}) {
    std::string smiles = "C1";
    for (unsigned i = 1; i < n; ++i) smiles += "C";
    smiles += "1";
    auto mol = FromSmiles(smiles);
    ASSERT_TRUE(QZLayoutMacrocycle(*mol)) << n;
    int longBonds = 0;
    for (double length : BondLengths(*mol)) {
      if (std::abs(length - std::sqrt(3.0)) < 1e-3) ++longBonds;
      else EXPECT_NEAR(length, 1.0, 1e-4) << n;
    }
    EXPECT_EQ(longBonds, 1) << n;
  }
}

TEST(MacrocycleLayoutTests, FusedBenzeneOutside) {
  // Benzene fused to a ring of 14 (passes the junction test: its fusion atoms have two
  // bonds on rings of 14).
  auto mol = FromSmiles("c1ccc2c(c1)CCCCCCCCCCCC2");
  QZAssignRingFlags(*mol);
  const auto atoms = Atoms(*mol);
  EXPECT_EQ(QZCountBondsInRingOfSize(*atoms[3], 14), 2u);
  ASSERT_TRUE(QZLayoutMacrocycle(*mol));
  for (double length : BondLengths(*mol)) EXPECT_NEAR(length, 1.0, 1e-4);
  EXPECT_GT(ClosestApart(*mol), 0.99);
  // The benzene's own atoms lie farther from the large ring's centre than its fusion atoms.
  double cx = 0, cy = 0;
  for (unsigned i = 3; i < 18; ++i)
    if (i != 5) cx += Coords(*mol, i).x / 14, cy += Coords(*mol, i).y / 14;
  const Testing::Point centre{cx, cy, 0};
  for (unsigned i : {0u, 1u, 2u, 5u})
    EXPECT_GT(Distance(Coords(*mol, i), centre), Distance(Coords(*mol, 3), centre)) << i;
}

TEST(MacrocycleLayoutTests, LargeRingIsNotTheOutlineOfFusedSmallRings) {
  // A ring of 12 fused to an indole across its N1-C2 bond, and one fused to a naphthalene:
  // the outline of the fused small rings (9 and 10 atoms) is not the macrocycle; the ring
  // of 12 goes on the hexagon outline with every bond 1 long.
  for (const char* smiles : {"C1CCCCCCCCCc2cc3ccccc3n21", "C1CCCCCCCCCc2ccc3ccccc3c21"}) {
    auto mol = FromSmiles(smiles);
    EXPECT_EQ(QZLayoutMacrocycleOutcome(*mol), QZMacrocycleOutcome::Done) << smiles;
    QZAssignRingFlags(*mol);
    for (const QZBondBase* bond : Testing::Bonds(*mol)) {
      if (!QZBondIsInRingOfSize(*bond, 12)) continue;
      EXPECT_NEAR(Distance(Coords(*mol, bond->GetBeginAtom()->GetIdx()), Coords(*mol, bond->GetEndAtom()->GetIdx())),
                  1.0, 1e-4)
          << smiles;
    }
    EXPECT_GT(ClosestApart(*mol), 0.6) << smiles;
  }
}

TEST(MacrocycleLayoutTests, SpiroRingLeavesAtomsUnplaced) {
  // A cyclopentane spiro at atom 6 of a ring of 12: one of its atoms at most gets an
  // outward point, the others none.
  auto mol = FromSmiles("C1CCCCCC2(CCCC2)CCCCC1");
  EXPECT_EQ(QZLayoutMacrocycleOutcome(*mol), QZMacrocycleOutcome::Unplaced);
  int placed = 0;
  for (const QZAtomBase* atom : Atoms(*mol)) {
    const Testing::Point p = Coords(*mol, atom->GetIdx());
    if (p.x != 0.0 || p.y != 0.0) ++placed;
  }
  EXPECT_GE(placed, 11);  // the ring of 12 (one atom may sit on the origin)
  EXPECT_LT(placed, 17);
  for (unsigned i : {8u, 9u}) {
    EXPECT_EQ(Coords(*mol, i).x, 0.0);
    EXPECT_EQ(Coords(*mol, i).y, 0.0);
  }
}

TEST(MacrocycleLayoutTests, HasMacrocycle) {
  struct Case {
    const char* smiles;
    bool expected;
  };
  const Case cases[] = {
      {"C1CCCCCCCC1", true},                 // cyclononane
      {"C1CCCCCCC1", false},                 // eight
      {"c1ccc2ccccc2c1", false},             // naphthalene: smallest rings 6
      {"C1=CC=CC=CC=CC=CC=CC=CC=CC=C1", true},  // [18]annulene: aromatic, smallest ring 18
      {"C1CCC2CCCCC2C1", false},             // decalin: 10 atoms, smallest rings 6
      {"C1=CC=CC=CC=CC1", true},             // nine atoms, five single bonds
      {"C1=C=CC=C=CC=C=C1", false},          // nine atoms, three single bonds
  };
  for (const Case& c : cases) EXPECT_EQ(QZHasMacrocycle(*FromSmiles(c.smiles), 9), c.expected) << c.smiles;
}

// ---------------------------------------------------------------------------------
// Through the driver.

TEST(MacrocycleDriverTests, SwitchSendsLargeRingsToTheMacrocycleLayout) {
  auto on = FromSmiles("C1CCCCCCCC1");
  auto off = FromSmiles("C1CCCCCCCC1");
  ASSERT_TRUE(QZGenerate2DCoords(*on, true));
  ASSERT_TRUE(QZGenerate2DCoords(*off, false));
  int longOn = 0, longOff = 0;
  for (double length : BondLengths(*on)) longOn += length > 1.5 ? 1 : 0;
  for (double length : BondLengths(*off)) longOff += length > 1.5 ? 1 : 0;
  EXPECT_EQ(longOn, 1);  // the honeycomb outline of nine: one bond across the gap
  EXPECT_EQ(longOff, 0);
  EXPECT_EQ(on->GetDimension(), 2u);

  // Ring systems under nine atoms are drawn alike with the switch on and off.
  for (const char* smiles : {"C1CCCCCCC1", "c1ccc2ccccc2c1CC1CCCCCC1", "C1CC2CCC1CC2"}) {
    auto a = FromSmiles(smiles);
    auto b = FromSmiles(smiles);
    ASSERT_TRUE(QZGenerate2DCoords(*a, true));
    ASSERT_TRUE(QZGenerate2DCoords(*b, false));
    const auto pa = AllCoords(*a), pb = AllCoords(*b);
    for (std::size_t i = 0; i < pa.size(); ++i) {
      EXPECT_EQ(pa[i].x, pb[i].x) << smiles;
      EXPECT_EQ(pa[i].y, pb[i].y) << smiles;
    }
  }

  // A macrolide-like ring with substituents: every bond of the ring 1 long.
  auto lactone = FromSmiles("CC1CCC(C)C(=O)OC(CC)CCC(O)CC1");
  ASSERT_TRUE(QZGenerate2DCoords(*lactone, true));
  for (double length : BondLengths(*lactone)) EXPECT_NEAR(length, 1.0, 0.05);
}

TEST(MacrocycleDriverTests, SubstituentsPointOutOfTheRing) {
  // The ring system alone has lost its substituents; the search weighs them in the
  // molecule, so the hydrazone's nitrogen and the lactone's ethyl go to outward corners.
  struct Case {
    const char* smiles;
    unsigned ringAtom, substituent;
  };
  const Case cases[] = {
      {"N(N=C1CCCCCCCCCCC1)C(=O)c2ccc(cc2)C(=O)OC", 2, 1},
      {"CCC1CCCCCCCCCCC(=O)O1", 2, 1},
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles(c.smiles);
    ASSERT_TRUE(QZGenerate2DCoords(*mol, true)) << c.smiles;
    QZAssignRingFlags(*mol);
    double cx = 0, cy = 0, count = 0;
    for (const QZAtomBase* atom : Atoms(*mol))
      if (QZAtomIsInRingOfSize(*atom, 13) || QZAtomIsInRingOfSize(*atom, 14) || QZAtomIsInRingOfSize(*atom, 12))
        cx += Coords(*mol, atom->GetIdx()).x, cy += Coords(*mol, atom->GetIdx()).y, ++count;
    const Testing::Point centre{cx / count, cy / count, 0};
    EXPECT_GT(Distance(Coords(*mol, c.substituent), centre), Distance(Coords(*mol, c.ringAtom), centre) + 0.5)
        << c.smiles;
    EXPECT_GT(ClosestApart(*mol), 0.5) << c.smiles;
  }
}

TEST(MacrocycleDriverTests, FailureFailsTheWholeCallAndRestores) {
  // Ring systems the macrocycle layout refuses, for each reason, alone and in a reaction
  // with map indices after a component that lays out fine: the call fails with map
  // indices, roles, the reaction flag and the dimension as they were; with the switch off
  // the same molecule lays out.
  using enum QZMacrocycleOutcome;
  struct Case {
    const char* smiles;
    QZMacrocycleOutcome outcome;  // of the first ring system with a large ring
  };
  const Case cases[] = {
      {"C1CCCCCC2(CCCC2)CCCCC1", Unplaced},                            // spiro ring
      {"[CH3:7][OH:8].C1CCCCCC2(CCCC2)CCCCC1>>[CH4:3]", Unplaced},
      {"C12CCCCCCCCC1CCCCCCCC2", LargeRingJunction},                   // two rings of 10
      {"c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3", NoShape},     // porphine
      {"Oc1c2Cc3cccc(Cc4cccc(Cc5cccc(Cc1ccc2)c5O)c4O)c3O", NoShape},   // a calixarene
  };
  for (const Case& c : cases) {
    auto mol = FromSmiles(c.smiles);
    std::vector<unsigned> maps, roles;
    for (const QZAtomBase* atom : Atoms(*mol)) maps.push_back(atom->GetMapIdx()), roles.push_back(atom->GetRxnRole());
    const bool reaction = mol->IsRxn();
    const unsigned dimension = mol->GetDimension();
    EXPECT_FALSE(QZGenerate2DCoords(*mol, true)) << c.smiles;
    EXPECT_EQ(mol->IsRxn(), reaction) << c.smiles;
    EXPECT_EQ(mol->GetDimension(), dimension) << c.smiles;
    std::size_t i = 0;
    for (const QZAtomBase* atom : Atoms(*mol)) {
      EXPECT_EQ(atom->GetMapIdx(), maps[i]) << c.smiles << " " << i;
      EXPECT_EQ(atom->GetRxnRole(), roles[i]) << c.smiles << " " << i;
      ++i;
    }
    EXPECT_TRUE(QZGenerate2DCoords(*mol, false)) << c.smiles;

    // The case shows the refusal it names: the large ring's system laid out alone.
    auto probe = FromSmiles(c.smiles);
    QZAssignRingFlags(*probe);
    std::vector<int> numbers(probe->GetMaxAtomIdx(), 0);
    const unsigned count = QZDetermineRingSystems(*probe, numbers.data());
    QZPartPredT<QZAtomBase> inSystem(numbers.data(), probe->GetMaxAtomIdx());
    bool seen = false;
    for (unsigned k = 1; k <= count && !seen; ++k) {
      QZGraphMol system(1);
      inSystem.SetPart(static_cast<int>(k));
      QZCopyMoleculeSubset(*system, *probe, inSystem, false, false);
      if (!QZHasMacrocycle(*system, 9)) continue;
      seen = true;
      EXPECT_EQ(QZLayoutMacrocycleOutcome(*system), c.outcome) << c.smiles;
    }
    EXPECT_TRUE(seen) << c.smiles;
  }
}

}  // namespace
}  // namespace QZChem
