// The driver: components laid out one by one and packed left to right, in a block when
// they are many.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "chem/depict/layout_2d.h"
#include "layout_fixture.h"

namespace QZChem {
namespace {

using Testing::Coords;
using Testing::FromSmiles;

// Checks how a molecule of several components is placed in the plane: each laid out by itself,
// then shifted to stand beside the others. ExtentOf gathers the bounding box of chosen atoms, and
// the tests compare the gaps between boxes, 2.0 between plain neighbours and 4.0 between sides of
// a reaction. Atoms are picked by index, which follows their order in the SMILES text. The bounds
// of Extent start inverted so that the first atom replaces all four; an empty atom list would
// leave them inverted.
struct Extent {
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
};

Extent ExtentOf(const QZMolBase& mol, const std::vector<unsigned>& atoms) {
  Extent e;
  for (unsigned i : atoms) {
    const Testing::Point p = Coords(mol, i);
    e.minX = std::min(e.minX, p.x), e.maxX = std::max(e.maxX, p.x);
    e.minY = std::min(e.minY, p.y), e.maxY = std::max(e.maxY, p.y);
  }
  return e;
}

TEST(Layout2DDriverTests, SodiumAcetateComponents) {
  auto mol = FromSmiles("CC(=O)[O-].[Na+]");
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  const Extent acetate = ExtentOf(*mol, {0, 1, 2, 3});
  EXPECT_NEAR(acetate.minX, 0.0, 1e-5);
  EXPECT_NEAR(acetate.minY + acetate.maxY, 0.0, 1e-5);  // centred on y = 0
  const Testing::Point na = Coords(*mol, 4);
  // A lone atom has a box of no width, so its own x is the left edge from which the gap of 2.0 is
  // measured.
  EXPECT_NEAR(na.x, acetate.maxX + 2.0, 1e-5);
  EXPECT_NEAR(na.y, 0.0, 1e-6);
  EXPECT_EQ(mol->GetDimension(), 2u);
}

TEST(Layout2DDriverTests, ReactionSidesAreFartherApart) {
  auto mol = FromSmiles("[CH3:1][OH:2].[CH4:3]>>[CH3:1][O:2][CH3:3]");
  ASSERT_TRUE(mol->IsRxn());
  std::vector<unsigned> roles, maps;
  for (const QZAtomBase* atom : Testing::Atoms(*mol)) {
    roles.push_back(atom->GetRxnRole());
    maps.push_back(atom->GetMapIdx());
  }
  // Without differing roles there would be no border between sides, and the wider gap checked
  // below would have no cause.
  ASSERT_NE(roles.front(), roles.back());
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  const Extent a = ExtentOf(*mol, {0, 1});
  const Extent b = ExtentOf(*mol, {2});
  const Extent c = ExtentOf(*mol, {3, 4, 5});
  EXPECT_NEAR(b.minX - a.maxX, 2.0, 1e-5);
  // The methane at index 2 belongs to the left side with the first component, hence 2.0 before it
  // and 4.0 between it and the product.
  EXPECT_NEAR(c.minX - b.maxX, 4.0, 1e-5);
  EXPECT_TRUE(mol->IsRxn());
  unsigned i = 0;
  for (const QZAtomBase* atom : Testing::Atoms(*mol)) {
    EXPECT_EQ(atom->GetRxnRole(), roles[i]) << i;
    EXPECT_EQ(atom->GetMapIdx(), maps[i]) << i;
    ++i;
  }
  EXPECT_EQ(mol->GetDimension(), 2u);
}

TEST(Layout2DDriverTests, RolesWithoutReactionFlagComeBackAsReaction) {
  auto mol = FromSmiles("CO.C");
  const auto atoms = Testing::Atoms(*mol);
  // Only the roles are set, not the reaction flag. The layout must tell the sides apart by the
  // roles alone, and it leaves the molecule flagged as a reaction.
  atoms[0]->SetRxnRole(1), atoms[1]->SetRxnRole(1), atoms[2]->SetRxnRole(3);
  ASSERT_FALSE(mol->IsRxn());
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  EXPECT_TRUE(mol->IsRxn());
  EXPECT_EQ(atoms[2]->GetRxnRole(), 3u);
  EXPECT_NEAR(Coords(*mol, 2).x - ExtentOf(*mol, {0, 1}).maxX, 4.0, 1e-5);
}

TEST(Layout2DDriverTests, SingleComponentIsNotRecentred) {
  for (const char* smiles : {"CCCCCC", "c1ccccc1CCN", "[CH3:7]CC(=O)O"}) {
    auto mol = FromSmiles(smiles);
    const unsigned map = Testing::Atoms(*mol)[0]->GetMapIdx();
    ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
    // The root (the first atom, or the first atom of a ring template) stays at (0, 0).
    bool rootAtOrigin = false;
    for (const QZAtomBase* atom : Testing::Atoms(*mol)) {
      const Testing::Point p = Coords(*mol, atom->GetIdx());
      // The comparison is exact on purpose: a root that was never shifted holds true zeros, while
      // recentring would move it. Any atom may be the root, so one hit is enough.
      rootAtOrigin = rootAtOrigin || (p.x == 0.0 && p.y == 0.0);
    }
    EXPECT_TRUE(rootAtOrigin) << smiles;
    EXPECT_EQ(Testing::Atoms(*mol)[0]->GetMapIdx(), map) << smiles;
    EXPECT_FALSE(mol->IsRxn()) << smiles;
  }
}

TEST(Layout2DDriverTests, ComponentsKeepTheirOwnShape) {
  // Each component is laid out as it would be alone, then shifted.
  auto pair = FromSmiles("c1ccccc1O.CCCC");
  auto alone = FromSmiles("CCCC");
  ASSERT_TRUE(QZGenerate2DCoords(*pair, false));
  ASSERT_TRUE(QZGenerate2DCoords(*alone, false));
  for (unsigned i = 0; i < 3; ++i) {
    // The ring with its oxygen takes indices 0 to 6, so the chain in the pair begins at 7.
    // Distances do not change under a shift; the end-to-end one, 7 to 10, also catches altered
    // angles that the bond lengths would miss.
    const double d1 = Testing::Distance(Coords(*pair, 7 + i), Coords(*pair, 8 + i));
    const double d2 = Testing::Distance(Coords(*alone, i), Coords(*alone, i + 1));
    EXPECT_NEAR(d1, d2, 1e-5);
  }
  EXPECT_NEAR(Testing::Distance(Coords(*pair, 7), Coords(*pair, 10)),
              Testing::Distance(Coords(*alone, 0), Coords(*alone, 3)), 1e-5);
}

// Beyond one narrow row the components fill a near-square block: thousands of them stay
// within a few tens of bonds of the origin, apart from each other, and each keeps the
// shape it has alone.
TEST(Layout2DDriverTests, ManyComponentsStayCompact) {
  std::string smiles = "c1ccccc1";
  for (int i = 0; i < 3000; ++i) smiles += ".O";
  auto mol = FromSmiles(smiles);
  auto alone = FromSmiles("c1ccccc1");
  ASSERT_TRUE(QZGenerate2DCoords(*mol, false));
  ASSERT_TRUE(QZGenerate2DCoords(*alone, false));
  EXPECT_EQ(mol->GetDimension(), 2u);
  std::vector<Testing::Point> points;
  for (const QZAtomBase* atom : Testing::Atoms(*mol)) {
    double xyz[3];
    mol->GetCoords(atom, xyz);
    points.push_back({xyz[0], xyz[1], xyz[2]});
  }
  for (const Testing::Point& p : points) {
    // In a single row 3000 waters at a spacing of 2.0 would stretch over some 6000 units. A square
    // grid of 55 by 55 places holds them all and is only about 110 wide, well inside this limit.
    ASSERT_LE(std::abs(p.x), 150.0);
    ASSERT_LE(std::abs(p.y), 150.0);
  }
  for (unsigned i = 0; i < 6; ++i)
    EXPECT_NEAR(Testing::Distance(points[i], points[(i + 1) % 6]),
                Testing::Distance(Coords(*alone, i), Coords(*alone, (i + 1) % 6)), 1e-5);
  std::vector<std::pair<double, double>> waters;
  // Stored as (y, x), so that sorting lists the waters row by row and from left to right. Entries
  // next to each other then either share a row and differ in x, or begin a new row and differ in
  // y; this relies on y being equal within a row.
  for (std::size_t i = 6; i < points.size(); ++i) waters.emplace_back(points[i].y, points[i].x);
  std::sort(waters.begin(), waters.end());
  for (std::size_t i = 1; i < waters.size(); ++i)
    EXPECT_TRUE(waters[i].first - waters[i - 1].first >= 2.0 - 1e-4 ||
                waters[i].second - waters[i - 1].second >= 2.0 - 1e-4)
        << i;
}

}  // namespace
}  // namespace QZChem
