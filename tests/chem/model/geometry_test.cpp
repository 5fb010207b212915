/*
 * Checks distances, angles and dihedrals taken from the atoms of a molecule, whose coordinates are
 * set as floats while the results are doubles. A small helper builds a molecule with one carbon
 * per point, and the tests address those atoms by position. Null atoms, points in a line and NaN
 * coordinates each have their own defined outcome.
 */
#include "chem/model/geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

#include "chem/model/graph_mol.h"

namespace QZChem {
namespace {

constexpr double kPi = std::numbers::pi;

// Carbons at the given positions.
struct Placed {
  QZGraphMolecule mol;
  std::vector<QZAtomBase*> atoms;

  // Atoms are stored in the order of the points, so atoms[i] sits at point i. The pointers belong
  // to atoms of mol and are usable while this object lives.
  Placed(std::initializer_list<std::array<float, 3>> points) {
    for (const auto& p : points) {
      QZAtomBase* atom = mol.NewAtom(6);
      mol.SetCoords(atom, p.data());
      atoms.push_back(atom);
    }
  }
};

TEST(MolGeometryTests, DistanceIsFormedInDoubleFromTheFloats) {
  Placed p({{0.1f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {3.0f, 4.0f, 12.0f}});
  // 0.1f is not exactly 0.1, so the expected value is built from the float widened to double.
  // Squaring in float would round the product and break the exact comparison.
  const double x = static_cast<double>(0.1f);
  EXPECT_EQ(QZGetDistance2(p.mol, p.atoms[0], p.atoms[1]), x * x);
  EXPECT_EQ(QZGetDistance2(p.mol, p.atoms[1], p.atoms[2]), 169.0);
  EXPECT_EQ(QZGetDistance(p.mol, p.atoms[2], p.atoms[1]), 13.0);
  EXPECT_EQ(QZGetDistance(p.mol, p.atoms[2], p.atoms[2]), 0.0);
}

TEST(MolGeometryTests, TorsionSignFollowsTheConvention) {
  struct Case {
    std::array<float, 3> d;
    double expected;
  };
  // The middle bond runs along z with the first atom at +x, so a last atom at +y gives a positive
  // quarter turn and one at -y a negative one.
  const Case cases[] = {{{1, 0, 1}, 0.0}, {{-1, 0, 1}, kPi}, {{0, 1, 1}, kPi / 2}, {{0, -1, 1}, -kPi / 2}};
  for (const Case& c : cases) {
    Placed p({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, c.d});
    const auto& a = p.atoms;
    EXPECT_NEAR(QZDihedral(p.mol, a[0], a[1], a[2], a[3]), c.expected, 1e-12) << c.d[0] << " " << c.d[1];
    EXPECT_NEAR(QZAbsDihedral(p.mol, a[0], a[1], a[2], a[3]), std::fabs(c.expected), 1e-12);
  }
}

TEST(MolGeometryTests, DegenerateAndNullAtoms) {
  // The fifth point repeats the second, which gives a zero-length arm for the coinciding case
  // below.
  Placed line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}});
  const auto& a = line.atoms;
  EXPECT_EQ(QZDihedral(line.mol, a[0], a[1], a[2], a[3]), 0.0);
  EXPECT_DOUBLE_EQ(QZAngle(line.mol, a[0], a[1], a[2]), kPi);
  EXPECT_EQ(QZAngle(line.mol, a[0], a[1], a[4]), 0.0);  // b and c coincide
  EXPECT_DOUBLE_EQ(QZAngle(line.mol, a[1], a[0], a[2]), 0.0);

  // A null atom is reported by a value no angle can have, which keeps it apart from the 0 returned
  // for degenerate positions.
  const double largestFloat = std::numeric_limits<float>::max();
  EXPECT_EQ(QZDihedral(line.mol, nullptr, a[1], a[2], a[3]), largestFloat);
  EXPECT_EQ(QZDihedral(line.mol, a[0], a[1], a[2], nullptr), largestFloat);
  EXPECT_EQ(QZAbsDihedral(line.mol, a[0], nullptr, a[2], a[3]), largestFloat);

  Placed right({{1, 0, 0}, {0, 0, 0}, {0, 2, 0}});
  EXPECT_DOUBLE_EQ(QZAngle(right.mol, right.atoms[0], right.atoms[1], right.atoms[2]), kPi / 2);
}

TEST(MolGeometryTests, CoordinatesThatAreNotNumbersGiveZeroAngles) {
  // One NaN coordinate turns both angles into 0, but the squared distance passes the NaN on, so a
  // caller has to test for it there.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Placed p({{1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {nan, 1, 1}});
  const auto& a = p.atoms;
  EXPECT_EQ(QZDihedral(p.mol, a[0], a[1], a[2], a[3]), 0.0);
  EXPECT_EQ(QZAngle(p.mol, a[3], a[1], a[2]), 0.0);
  EXPECT_TRUE(std::isnan(QZGetDistance2(p.mol, a[3], a[0])));
}

}  // namespace
}  // namespace QZChem
