#include "chem/perceive/hydrogens_2d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/perceive/placed_mol.h"
#include "system/tags.h"

namespace QZChem {
namespace {

using Testing::AddAtom;
using Point = std::array<double, 3>;

constexpr double kPi = std::numbers::pi;

Point Where(const QZMolBase& mol, const QZAtomBase* atom) {
  Point p{};
  mol.GetCoords(atom, p.data());
  return p;
}

// The direction of b seen from a, in degrees within [0, 360).
double Direction(const Point& a, const Point& b) {
  const double d = std::atan2(b[1] - a[1], b[0] - a[0]) * 180.0 / kPi;
  return d < -1e-4 ? d + 360.0 : std::fabs(d);
}

double Distance2D(const Point& a, const Point& b) { return std::hypot(b[0] - a[0], b[1] - a[1]); }

struct Star {
  QZGraphMolecule mol;
  QZAtomBase* centre;
  std::vector<QZAtomBase*> hydrogens;

  // A heavy centre with the given heavy neighbours and n hydrogens, all at the origin.
  Star(std::vector<Point> heavy, unsigned n, double z = 0.0) {
    centre = AddAtom(mol, 6, {0, 0, z});
    for (const Point& p : heavy) mol.NewBond(centre, AddAtom(mol, 6, p), 1);
    for (unsigned i = 0; i < n; ++i) {
      hydrogens.push_back(AddAtom(mol, 1, {0, 0, 0}));
      mol.NewBond(centre, hydrogens.back(), 1);
    }
    mol.SetDimension(2);
  }
  std::vector<double> Directions() const {
    std::vector<double> out;
    for (const QZAtomBase* h : hydrogens) out.push_back(Direction(Where(mol, centre), Where(mol, h)));
    return out;
  }
};

TEST(Place2DHydrogensTests, ThreeDimensionalMoleculesAreLeftAlone) {
  Star star({}, 2);
  star.mol.SetDimension(3);
  EXPECT_FALSE(QZPlace2DHydrogens(star.mol));
  EXPECT_EQ(Where(star.mol, star.hydrogens[1]), (Point{0, 0, 0}));
}

TEST(Place2DHydrogensTests, AHydrogenBetweenTwoOppositeNeighboursGoesSquareToThem) {
  // A T: the widest gap is the half-plane away from the stem, whose two bounds cancel.
  Star t({{0, 1, 0}, {0, -1, 0}, {1, 0, 0}}, 1);
  EXPECT_TRUE(QZPlace2DHydrogens(t.mol));
  EXPECT_NEAR(t.Directions()[0], 180, 1e-4);
  EXPECT_NEAR(Distance2D({0, 0, 0}, Where(t.mol, t.hydrogens[0])), 0.75, 1e-4);
  Star mirrored({{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}}, 1);
  EXPECT_TRUE(QZPlace2DHydrogens(mirrored.mol));
  EXPECT_NEAR(mirrored.Directions()[0], 0, 1e-4);
}

TEST(Place2DHydrogensTests, LoneAtomsSpreadTheirHydrogensEvenly) {
  Star methane({}, 4, 0.5);
  EXPECT_TRUE(QZPlace2DHydrogens(methane.mol));
  const std::vector<double> directions = methane.Directions();
  const double expected[] = {0, 90, 180, 270};
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_NEAR(directions[i], expected[i], 1e-4);
    const Point h = Where(methane.mol, methane.hydrogens[i]);
    EXPECT_NEAR(Distance2D({0, 0, 0}, h), 0.75, 1e-4);
    EXPECT_DOUBLE_EQ(h[2], 0.5);  // the heavy atom's z
  }
  Star water({}, 2);
  EXPECT_TRUE(QZPlace2DHydrogens(water.mol));
  EXPECT_NEAR(water.Directions()[0], 0, 1e-4);
  EXPECT_NEAR(water.Directions()[1], 120, 1e-4);
}

TEST(Place2DHydrogensTests, OneOrTwoHeavyNeighboursPointTheHydrogensAway) {
  // A methyl carbon bonded along +x: hydrogens at 120, 180 and 240 degrees from the bond,
  // at 0.75 of the 1.5 A heavy bond.
  Star methyl({{1.5, 0, 0}}, 3);
  EXPECT_TRUE(QZPlace2DHydrogens(methyl.mol));
  const std::vector<double> d = methyl.Directions();
  EXPECT_NEAR(d[0], 120, 1e-4);
  EXPECT_NEAR(d[1], 180, 1e-4);
  EXPECT_NEAR(d[2], 240, 1e-4);
  EXPECT_NEAR(Distance2D({0, 0, 0}, Where(methyl.mol, methyl.hydrogens[0])), 1.125, 1e-4);
  // One heavy neighbour, one hydrogen: straight opposite.
  Star one({{0, 1.5, 0}}, 1);
  EXPECT_TRUE(QZPlace2DHydrogens(one.mol));
  EXPECT_NEAR(one.Directions()[0], 270, 1e-4);
  // Two heavy neighbours at 0 and 120 degrees: one hydrogen on the far bisector (240);
  // two hydrogens at 240 -/+ 30 degrees (a quarter of 120 is below 30).
  const Point b1{1.5, 0, 0};
  const Point b2{1.5 * std::cos(2 * kPi / 3), 1.5 * std::sin(2 * kPi / 3), 0};
  Star bisector({b1, b2}, 1);
  EXPECT_TRUE(QZPlace2DHydrogens(bisector.mol));
  EXPECT_NEAR(bisector.Directions()[0], 240, 1e-4);
  Star pair({b1, b2}, 2);
  EXPECT_TRUE(QZPlace2DHydrogens(pair.mol));
  EXPECT_NEAR(pair.Directions()[0], 270, 1e-4);
  EXPECT_NEAR(pair.Directions()[1], 210, 1e-4);
}

TEST(Place2DHydrogensTests, CrowdedAtomsUseTheWidestGaps) {
  // Three heavy neighbours at 0, 100 and 200 degrees: the hydrogen goes into the gap
  // from 200 to 360, two at a time into the widest gaps left.
  const auto at = [](double degrees) {
    return Point{1.5 * std::cos(degrees * kPi / 180), 1.5 * std::sin(degrees * kPi / 180), 0};
  };
  Star three({at(0), at(100), at(200)}, 1);
  EXPECT_TRUE(QZPlace2DHydrogens(three.mol));
  EXPECT_NEAR(three.Directions()[0], 280, 1e-4);
  Star two({at(0), at(100), at(200)}, 2);
  EXPECT_TRUE(QZPlace2DHydrogens(two.mol));
  EXPECT_NEAR(two.Directions()[0], 280, 1e-4);
  EXPECT_NEAR(two.Directions()[1], 50, 1e-4);
  // One heavy neighbour and four hydrogens cannot be placed: false, coordinates kept.
  Star crowded({{1.5, 0, 0}}, 4);
  QZBondBase* heavyBond = crowded.mol.GetBond(crowded.centre, Testing::Atoms(crowded.mol)[1]);
  heavyBond->SetData<int>(QZSystem::QZTagBondStereoMark, 1);
  EXPECT_FALSE(QZPlace2DHydrogens(crowded.mol));
  EXPECT_EQ(Where(crowded.mol, crowded.hydrogens[0]), (Point{0, 0, 0}));
  EXPECT_FALSE(heavyBond->HasData(QZSystem::QZTagBondStereoMark));  // the layout's marks are gone
}

}  // namespace
}  // namespace QZChem
