// Sketches of one ring system alone: what counts as a fault, how faults rank, where
// stubs go, and the drawings the relaxation finds for bridged, caged and metal-centred
// systems from a start with every atom on one point.

#include "chem/depict/ring_system_sketch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::FromSmiles;

// A sketch of the molecule's atoms and bonds (positions in atom order), every atom on the
// origin, with the given number of stubs on atom 0.
QZ2DSketch SketchOf(const std::string& smiles, unsigned stubsOnFirst = 0) {
  auto mol = FromSmiles(smiles);
  QZ2DSketch sketch;
  const auto atoms = Testing::Atoms(*mol);
  std::vector<unsigned> node(mol->GetMaxAtomIdx(), 0);
  for (unsigned k = 0; k < atoms.size(); ++k) node[atoms[k]->GetIdx()] = k;
  sketch.atoms = static_cast<unsigned>(atoms.size());
  sketch.xy.assign(2 * atoms.size(), 0.0);
  for (const QZBondBase* bond : Testing::Bonds(*mol))
    sketch.bonds.push_back({node[bond->GetBeginAtom()->GetIdx()], node[bond->GetEndAtom()->GetIdx()]});
  for (unsigned s = 0; s < stubsOnFirst; ++s) {
    sketch.bonds.push_back({0, sketch.Nodes()});
    sketch.xy.push_back(0.0);
    sketch.xy.push_back(0.0);
  }
  return sketch;
}

// A hand-made drawing: nodes at the points, bonds between them.
QZ2DSketch Drawn(const std::vector<double>& xy, const std::vector<std::array<unsigned, 2>>& bonds) {
  QZ2DSketch sketch;
  sketch.xy = xy;
  sketch.atoms = sketch.Nodes();
  sketch.bonds = bonds;
  return sketch;
}

TEST(RingSystemSketchTests, MeasureCountsEachFault) {
  const std::vector<std::array<unsigned, 2>> square = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // A unit square: nothing wrong.
  QZ2DSketchFaults f = QZMeasure2DSketch(Drawn({0, 0, 1, 0, 1, 1, 0, 1}, square));
  EXPECT_EQ(f.coincident + f.badBonds + f.close + f.crossings + f.wrongSides, 0u);
  EXPECT_NEAR(f.spread, 0.0, 1e-12);
  // Two opposite corners of the square almost on one point: coincident and close.
  f = QZMeasure2DSketch(Drawn({0, 0, 1, 0, 0.05, 0.0, 0, 1}, square));
  EXPECT_EQ(f.coincident, 1u);
  EXPECT_EQ(f.close, 1u);
  // A 2.5 by 1 rectangle: the median ring bond is the upper of the two middle lengths,
  // 2.5, so the short sides, 0.4 of it, are bad.
  f = QZMeasure2DSketch(Drawn({0, 0, 2.5, 0, 2.5, 1, 0, 1}, square));
  EXPECT_EQ(f.badBonds, 2u);
  EXPECT_NEAR(f.spread, 0.6, 1e-9);
  // A chain of three bonds whose first and last cross.
  f = QZMeasure2DSketch(Drawn({0, 0, 1, 1, 1, 0, 0, 1}, {{0, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(f.crossings, 1u);
  // A stored cis double bond 1=2 drawn trans, then drawn cis, then with a neighbour on
  // the bond's line.
  QZ2DSketch chain = Drawn({-0.5, 0.87, 0, 0, 1, 0, 1.5, -0.87}, {{0, 1}, {1, 2}, {2, 3}});
  chain.cisTrans.push_back({0, 1, 2, 3, true});
  EXPECT_EQ(QZMeasure2DSketch(chain).wrongSides, 1u);
  chain.xy[7] = 0.87;
  EXPECT_EQ(QZMeasure2DSketch(chain).wrongSides, 0u);
  chain.xy[6] = 2.0, chain.xy[7] = 0.01;
  EXPECT_EQ(QZMeasure2DSketch(chain).wrongSides, 1u);
}

TEST(RingSystemSketchTests, FaultsRankInOrder) {
  auto faults = [](unsigned sides, unsigned coincident, unsigned bad, unsigned close, unsigned crossings,
                   double spread) {
    QZ2DSketchFaults f;
    f.wrongSides = sides, f.coincident = coincident, f.badBonds = bad, f.close = close, f.crossings = crossings;
    f.spread = spread;
    return f;
  };
  const struct {
    QZ2DSketchFaults better, worse;
  } cases[] = {
      {faults(0, 5, 5, 5, 5, 1.0), faults(1, 0, 0, 0, 0, 0.0)},  // cis/trans first
      {faults(0, 0, 5, 5, 5, 1.0), faults(0, 1, 0, 0, 0, 0.0)},  // then coincident pairs
      {faults(0, 0, 0, 5, 5, 1.0), faults(0, 0, 1, 0, 0, 0.0)},  // then bad bonds
      {faults(0, 0, 0, 1, 1, 1.0), faults(0, 0, 0, 3, 0, 0.0)},  // close pairs and crossings together
      {faults(0, 0, 0, 0, 0, 0.2), faults(0, 0, 0, 0, 0, 0.3)},  // then the spread
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(QZ2DSketchBetter(c.better, c.worse));
    EXPECT_FALSE(QZ2DSketchBetter(c.worse, c.better));
  }
  // Spreads that differ by less than 0.05 tie.
  EXPECT_FALSE(QZ2DSketchBetter(faults(0, 0, 0, 0, 0, 0.28), faults(0, 0, 0, 0, 0, 0.3)));
}

TEST(RingSystemSketchTests, StubsGoIntoTheWidestGap) {
  // A corner with ring neighbours along +x and +y: its two stubs split the 270 degree gap.
  QZ2DSketch s = Drawn({0, 0, 1, 0, 0, 1}, {{0, 1}, {0, 2}});
  s.bonds.push_back({0, 3});
  s.bonds.push_back({0, 4});
  s.xy.resize(10, 0.0);
  QZPlace2DSketchStubs(s);
  const double kPi = 3.141592653589793;
  for (unsigned k = 0; k < 2; ++k) {
    const double angle = std::atan2(s.xy[7 + 2 * k], s.xy[6 + 2 * k]);
    EXPECT_NEAR(std::hypot(s.xy[6 + 2 * k], s.xy[7 + 2 * k]), 1.0, 1e-9);
    EXPECT_NEAR(angle < 0 ? angle + 2 * kPi : angle, kPi / 2 + (k + 1) * 1.5 * kPi / 3, 1e-9);
  }
}

// From every atom on one point, the relaxation finds drawings without atoms on each
// other or bonds over twice (or under half) the median; the bicyclics without a crossing
// or a close pair either, also with two substituents on the first atom (the bridge
// atom of norbornane, as in camphor).
TEST(RingSystemSketchTests, RelaxationDrawsBridgedSystemsFromNothing) {
  const struct {
    const char* name;
    const char* smiles;
    unsigned stubs;
    bool clean;
  } cases[] = {
      {"norbornane", "C1CC2CCC1C2", 0, true},
      {"norbornane, two on the bridge", "C1C2CCC1CC2", 2, true},
      {"bicyclo[2.2.2]octane", "C1CC2CCC1CC2", 0, true},
      {"bicyclo[3.2.1]octane", "C1CC2CCC(C1)C2", 0, true},
      {"ethanoanthracene", "C1CC2C3CCCCC3C1C1CCCCC21", 0, true},
      {"adamantane", "C1C2CC3CC1CC(C2)C3", 2, false},
      {"cubane", "C12C3C4C1C5C2C3C45", 0, false},
      {"triptycene", "C1CCC2C(C1)C1C3CCCCC3C2C2CCCCC21", 0, false},
      {"ferrocene", "C12C3=C4C5=C1[Fe]23456789C%10C6=C7C8=C9%10", 0, false},
      {"tris-chelate", "C1CO[Al]23(O1)(OCCO2)OCCO3", 0, false},
  };
  for (const auto& c : cases) {
    QZ2DSketch sketch = SketchOf(c.smiles, c.stubs);
    ASSERT_TRUE(QZImprove2DSketch(sketch, false)) << c.name;
    const QZ2DSketchFaults f = QZMeasure2DSketch(sketch);
    EXPECT_EQ(f.coincident, 0u) << c.name;
    EXPECT_EQ(f.badBonds, 0u) << c.name;
    if (c.clean) EXPECT_EQ(f.close + f.crossings, 0u) << c.name;
  }
}

// A large ring bridged across, with one cis and one trans double bond on the large ring:
// both are drawn as stored.
TEST(RingSystemSketchTests, RelaxationKeepsCisTransBondsAsStored) {
  // Atoms 0-7 and 9-14 a fourteen-ring, bridged 7-14 by atom 8; double bonds 3=4 and
  // 10=11.
  QZ2DSketch sketch = SketchOf("C1CCC=CCCC(C2)CC=CCCC12");
  for (const bool cis : {true, false}) {
    QZ2DSketch s = sketch;
    s.cisTrans.push_back({2, 3, 4, 5, cis});
    s.cisTrans.push_back({9, 10, 11, 12, !cis});
    ASSERT_TRUE(QZImprove2DSketch(s, false));
    const QZ2DSketchFaults f = QZMeasure2DSketch(s);
    EXPECT_EQ(f.wrongSides, 0u) << cis;
    EXPECT_EQ(f.coincident, 0u) << cis;
  }
}

TEST(RingSystemSketchTests, DrawingGivenStaysWhenNothingBeatsIt) {
  // A unit square drawn right: kept as it is (normalised) with keepGiven.
  QZ2DSketch square = Drawn({0, 0, 2, 0, 2, 2, 0, 2}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  EXPECT_FALSE(QZImprove2DSketch(square, true));
  EXPECT_NEAR(std::hypot(square.xy[2] - square.xy[0], square.xy[3] - square.xy[1]), 1.0, 1e-9);
  // Too many nodes: left alone.
  QZ2DSketch big = SketchOf("C1CCCCC1");
  big.xy.resize(2 * (kMax2DSketchNodes + 1), 0.0);
  big.atoms = kMax2DSketchNodes + 1;
  EXPECT_FALSE(QZImprove2DSketch(big, false));
}

}  // namespace
}  // namespace QZChem
