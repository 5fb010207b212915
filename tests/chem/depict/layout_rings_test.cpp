// Rings drawn as regular polygons: ring collection, fused and spiro rings, fusion atoms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "layout_fixture.h"
#include "system/error_capture.h"

namespace QZChem {
namespace {

using Testing::AngleSteps;
using Testing::Coords;
using Testing::Distance;
using Testing::FromSmiles;
using Testing::Point;

constexpr double kPi = std::numbers::pi;

std::unique_ptr<QZGraphMolecule> Laid(const std::string& smiles) {
  auto mol = FromSmiles(smiles);
  EXPECT_TRUE(QZGenerate2DCoords(*mol, false)) << smiles;
  return mol;
}

Point Centroid(const QZMolBase& mol, const std::vector<unsigned>& ring) {
  Point c{0, 0, 0};
  for (unsigned i : ring) {
    const Point p = Coords(mol, i);
    c.x += p.x / ring.size();
    c.y += p.y / ring.size();
  }
  return c;
}

// Every bond 1 long and every ring atom 1/(2 sin(π/n)) from the ring's centre.
void ExpectRegularPolygon(const QZMolBase& mol, const std::vector<unsigned>& ring, const std::string& what) {
  const Point c = Centroid(mol, ring);
  const double radius = 1.0 / (2.0 * std::sin(kPi / ring.size()));
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point p = Coords(mol, ring[i]);
    EXPECT_NEAR(Distance(p, Coords(mol, ring[(i + 1) % ring.size()])), 1.0, 1e-5) << what << " bond " << i;
    EXPECT_NEAR(Distance(p, c), radius, 1e-5) << what << " atom " << ring[i];
  }
}

std::vector<std::vector<unsigned>> CollectedRings(AngleSteps& steps, unsigned from) {
  for (QZ2DAtomRecord& r : steps.layout.AtomRecords()) r.placed = 0;
  for (QZ2DBondRecord& r : steps.layout.BondRecords()) r.visited = 0;
  steps.layout.Atom(from).placed = 1;
  QZ2DRingList rings;
  QZCollect2DRings(steps.layout, from, rings);
  std::vector<std::vector<unsigned>> out;
  for (const auto& ring : rings) {
    out.emplace_back();
    for (const QZAtomBase* atom : ring->Atoms()) out.back().push_back(atom->GetIdx());
  }
  return out;
}

TEST(Layout2DRingsTests, CyclohexaneIsARegularHexagon) {
  AngleSteps steps("C1CCCCC1");
  for (unsigned i = 0; i < 6; ++i) {
    std::vector<float> s = steps.Slots(i);
    std::sort(s.begin(), s.end());
    EXPECT_NEAR(s[0], 0.0, 1e-6) << i;
    EXPECT_NEAR(s[1], 2 * kPi / 3, 1e-6) << i;
  }
  auto mol = Laid("C1CCCCC1");
  ExpectRegularPolygon(*mol, {0, 1, 2, 3, 4, 5}, "cyclohexane");
}

TEST(Layout2DRingsTests, RingsAreCollectedInCanonicalOrder) {
  struct Case {
    const char* smiles;
    std::vector<std::vector<unsigned>> rings;
  };
  const Case cases[] = {
      {"C1CCCCC1", {{0, 1, 2, 3, 4, 5}}},
      {"C1CC1", {{0, 1, 2}}},
      // naphthalene: two six-rings; the ten-ring around both is never added
      {"c1ccc2ccccc2c1", {{0, 1, 2, 3, 8, 9}, {3, 4, 5, 6, 7, 8}}},
      {"C1CCC2(C1)CCCCC2", {{0, 1, 2, 3, 4}, {3, 5, 6, 7, 8, 9}}},
      // norbornane: the two five-rings
      {"C1CC2CCC1C2", {{0, 1, 2, 6, 5}, {0, 5, 4, 3, 2, 1}}},
  };
  for (const Case& c : cases) {
    AngleSteps steps(c.smiles);
    const auto rings = CollectedRings(steps, 0);
    ASSERT_GE(rings.size(), 1u) << c.smiles;
    EXPECT_EQ(rings[0], c.rings[0]) << c.smiles;
    if (c.rings.size() > 1) {
      ASSERT_GE(rings.size(), 2u) << c.smiles;
      std::set<unsigned> second(rings[1].begin(), rings[1].end());
      EXPECT_EQ(second.size(), rings[1].size());
    }
    for (const auto& ring : rings) EXPECT_LT(ring.size(), 10u) << c.smiles;
  }
}

TEST(Layout2DRingsTests, NaphthaleneSecondRingOnTheFarSide) {
  AngleSteps steps("c1ccc2ccccc2c1");
  const auto rings = CollectedRings(steps, 0);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].size(), 6u);
  EXPECT_EQ(rings[1].size(), 6u);

  auto mol = Laid("c1ccc2ccccc2c1");
  const std::vector<unsigned> a = {0, 1, 2, 3, 8, 9};
  const std::vector<unsigned> b = {3, 4, 5, 6, 7, 8};
  ExpectRegularPolygon(*mol, a, "naphthalene A");
  ExpectRegularPolygon(*mol, b, "naphthalene B");
  EXPECT_NEAR(Distance(Centroid(*mol, a), Centroid(*mol, b)), std::sqrt(3.0), 1e-5);
  EXPECT_EQ(Testing::Side(Coords(*mol, 3), Coords(*mol, 8), Centroid(*mol, a)),
            -Testing::Side(Coords(*mol, 3), Coords(*mol, 8), Centroid(*mol, b)));
}

TEST(Layout2DRingsTests, FusedRingSystemsAreRegularAndDoNotOverlap) {
  struct Case {
    const char* smiles;
    std::vector<std::vector<unsigned>> rings;
  };
  const Case cases[] = {
      {"c1ccc2cc3ccccc3cc2c1", {{0, 1, 2, 3, 12, 13}, {3, 4, 5, 10, 11, 12}, {5, 6, 7, 8, 9, 10}}},  // anthracene
      {"c1ccc2c(c1)ccc1ccccc12", {{0, 1, 2, 3, 4, 5}, {3, 4, 6, 7, 8, 13}, {8, 9, 10, 11, 12, 13}}},  // phenanthrene
      {"C1CCC2CCCC2C1", {{0, 1, 2, 3, 7, 8}, {3, 4, 5, 6, 7}}},  // hydrindane: six and five
      {"c1ccc2[nH]ccc2c1", {{0, 1, 2, 3, 7, 8}, {3, 4, 5, 6, 7}}},  // indole
  };
  for (const Case& c : cases) {
    auto mol = Laid(c.smiles);
    for (const auto& ring : c.rings) ExpectRegularPolygon(*mol, ring, c.smiles);
    const auto atoms = Testing::Atoms(*mol);
    for (std::size_t i = 0; i < atoms.size(); ++i)
      for (std::size_t j = i + 1; j < atoms.size(); ++j)
        EXPECT_GT(Distance(Coords(*mol, i), Coords(*mol, j)), 0.99) << c.smiles << " " << i << " " << j;
  }
}

TEST(Layout2DRingsTests, SpiroRingSitsInTheWidestGap) {
  auto mol = Laid("C1CCC2(C1)CCCCC2");
  const std::vector<unsigned> five = {0, 1, 2, 3, 4};
  const std::vector<unsigned> six = {3, 5, 6, 7, 8, 9};
  ExpectRegularPolygon(*mol, five, "spiro five");
  ExpectRegularPolygon(*mol, six, "spiro six");
  // Symmetric about the middle of the free gap: the two centres and the shared atom lie
  // on one line, the shared atom between them.
  const Point a = Centroid(*mol, five), s = Coords(*mol, 3), b = Centroid(*mol, six);
  EXPECT_NEAR(Testing::Angle(a, s, b), kPi, 1e-5);
}

TEST(Layout2DRingsTests, FusionAtomsWithASubstituent) {
  // Decalin with a methyl at each fusion atom: four neighbours, mark 1, preferred angle
  // pointing away from the fusion partner.
  AngleSteps steps("CC12CCCCC1(C)CCCC2");
  for (auto [atom, partner] : {std::pair{1u, 6u}, std::pair{6u, 1u}}) {
    const QZ2DAtomRecord& r = steps.layout.Atom(atom);
    EXPECT_EQ(r.mark, 1) << atom;
    const int k = QZ2DNeighbourSlot(steps.layout, atom, partner);
    ASSERT_GE(k, 0);
    const double expected = std::fmod(r.slots[k] + kPi, 2 * kPi);
    EXPECT_NEAR(r.preferred, expected, 1e-5) << atom;
  }
  auto mol = Laid("CC12CCCCC1(C)CCCC2");
  // The methyls continue the shared bond: C0-C1-C6 and C1-C6-C7 are straight.
  EXPECT_NEAR(Testing::Angle(Coords(*mol, 0), Coords(*mol, 1), Coords(*mol, 6)), kPi, 1e-4);
  EXPECT_NEAR(Testing::Angle(Coords(*mol, 1), Coords(*mol, 6), Coords(*mol, 7)), kPi, 1e-4);
}

TEST(Layout2DRingsTests, ClearFusionAtoms) {
  AngleSteps steps("C1CC2CCC1C2");  // norbornane
  const auto atoms = Testing::Atoms(*steps.mol);
  // Bridgeheads are C2 and C5; the one-atom bridge is C6.
  const QZ2DRing a({atoms[2], atoms[6], atoms[5], atoms[0], atoms[1]});
  const QZ2DRing b({atoms[2], atoms[6], atoms[5], atoms[4], atoms[3]});
  const QZBondBase* bridge = atoms[2]->GetBond(atoms[6]);
  // The bridge atom's other ring bond lies in both rings: not a clear fusion atom.
  EXPECT_FALSE(QZIsClearFusionAtom(steps.layout, 6, *bridge, a, b));
  // A bridgehead's other ring bonds each lie in one ring only.
  EXPECT_TRUE(QZIsClearFusionAtom(steps.layout, 2, *bridge, a, b));
  EXPECT_EQ(QZCountRingBonds2D(steps.layout, 2), 3u);
  EXPECT_EQ(QZCountRingBonds2D(steps.layout, 6), 2u);
  // Canonical order: from the smallest index toward its smaller ring neighbour.
  std::vector<unsigned> order;
  for (const QZAtomBase* atom : a.Atoms()) order.push_back(atom->GetIdx());
  EXPECT_EQ(order, (std::vector<unsigned>{0, 1, 2, 6, 5}));
  EXPECT_EQ(a.BondPosition(*bridge), 2);
  EXPECT_EQ(a.BondPosition(*atoms[3]->GetBond(atoms[4])), -1);
}

TEST(Layout2DRingsTests, RingSystemWithoutRingsWarns) {
  // A ring flag on an atom whose bonds are not ring bonds yields no ring.
  auto mol = FromSmiles("CCC");
  Testing::Atoms(*mol)[1]->SetInRing(true);
  QZ2DLayout layout(*mol);
  QZSystem::QZErrorCapture capture;
  QZPlace2DRings(layout);
  EXPECT_NE(capture.Text().find("Problem initializing ring information"), std::string::npos);
}

}  // namespace
}  // namespace QZChem
