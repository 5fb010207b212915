/*
 * Checks where hydrogens end up in space, by two routes. One asks QZMakeHydrogensExplicit to add
 * hydrogens with coordinates. The other lays hydrogens that are already explicit exactly on their
 * parent atom, the state of one still to be placed, and calls QZPlaceHydrogens3D. Small geometry
 * helpers then measure the result as bond length, angle and side. Failure cases expect false and a
 * hydrogen still lying on its parent. The closing test asks for the ideal angles and lengths
 * directly, without any coordinates.
 */
#include "chem/perceive/hydrogen_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_builder.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/perceive/test_mol.h"

namespace QZChem {
namespace {

using Testing::Atoms;
using Testing::Mol;

// Angle returns radians, so expected values written in degrees are multiplied by this.
constexpr double kDeg = std::numbers::pi / 180.0;

struct P {
  double x, y, z;
};

P At(const QZMolBase& mol, const QZAtomBase* atom) {
  double xyz[3];
  mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

void Put(QZMolBase& mol, QZAtomBase* atom, double x, double y, double z) {
  const double xyz[3] = {x, y, z};
  mol.SetCoords(atom, xyz);
}

// Gives exactly 0.0 for two identical positions, which lets the failure cases test for a hydrogen
// left on its parent without a tolerance.
double Distance(const P& a, const P& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// Angle at b, from 0 to pi. Neither a nor c may coincide with b, or the division by zero yields
// NaN and the expectation fails. The sense of rotation is lost, so tests that care about the side
// also check the sign of a coordinate.
double Angle(const P& a, const P& b, const P& c) {
  const P u{a.x - b.x, a.y - b.y, a.z - b.z}, v{c.x - b.x, c.y - b.y, c.z - b.z};
  return std::acos((u.x * v.x + u.y * v.y + u.z * v.z) / (Distance(a, b) * Distance(c, b)));
}

// Keeps the order of the neighbour iteration; Water and Methane rely on the first entry being the
// hydrogen placed along +x.
std::vector<QZAtomBase*> HydrogensOf(const QZAtomBase* atom) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (nbrs->Target()->GetAtomicNum() == 1) out.push_back(nbrs->Target());
  return out;
}

constexpr double kTol = 1e-5;  // coordinates are stored as floats

TEST(PlaceHydrogensTests, Water) {
  auto mol = Mol("O");
  mol->SetDimension(3);
  EXPECT_TRUE(QZMakeHydrogensExplicit(*mol, false, true));
  const QZAtomBase* o = Atoms(*mol)[0];
  std::vector<QZAtomBase*> h = HydrogensOf(o);
  ASSERT_EQ(h.size(), 2u);
  const P first = At(*mol, h[0]);
  EXPECT_NEAR(first.x, 0.95, kTol);
  EXPECT_NEAR(first.y, 0.0, kTol);
  EXPECT_NEAR(first.z, 0.0, kTol);
  EXPECT_NEAR(Distance(At(*mol, h[1]), At(*mol, o)), 0.95, kTol);
  EXPECT_NEAR(Angle(first, At(*mol, o), At(*mol, h[1])), 104.5 * kDeg, 1e-5);
}

// The carbon lies off the origin to show that positions are relative to the parent: the first
// hydrogen gets x = 1.0 + 1.10 = 2.10.
TEST(PlaceHydrogensTests, Methane) {
  auto mol = Mol("C");
  QZAtomBase* c = Atoms(*mol)[0];
  Put(*mol, c, 1.0, -2.0, 0.5);
  mol->SetDimension(3);
  EXPECT_TRUE(QZMakeHydrogensExplicit(*mol, false, true));
  std::vector<QZAtomBase*> h = HydrogensOf(c);
  ASSERT_EQ(h.size(), 4u);
  for (QZAtomBase* x : h) EXPECT_NEAR(Distance(At(*mol, x), At(*mol, c)), 1.10, kTol);
  EXPECT_NEAR(At(*mol, h[0]).x, 2.10, kTol);
  // Four directions cannot all be 109.5 degrees apart, as the exact tetrahedral angle is about
  // 109.47, hence the half degree of tolerance over the six pairs.
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j)
      EXPECT_NEAR(Angle(At(*mol, h[i]), At(*mol, c), At(*mol, h[j])), 109.5 * kDeg, 0.5 * kDeg) << i << j;
}

// With dimension 2 the call still succeeds and adds the hydrogens, but they get no offset along x,
// unlike in Water.
TEST(PlaceHydrogensTests, NotIn3D) {
  auto mol = Mol("O");
  mol->SetDimension(2);
  EXPECT_TRUE(QZMakeHydrogensExplicit(*mol, false, true));
  for (QZAtomBase* h : HydrogensOf(Atoms(*mol)[0])) EXPECT_EQ(At(*mol, h).x, 0.0);
}

// Ethylene: one carbon complete, the other with its two hydrogens still on it.
TEST(PlaceHydrogensTests, EthyleneAndTrigonalFailure) {
  auto mol = Mol("[H]C([H])=C([H])[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);  // 0 H, 1 C, 2 H, 3 C, 4 H, 5 H
  Put(*mol, a[1], 0.0, 0.0, 0.0);
  Put(*mol, a[0], -0.54, 0.935, 0.0);
  Put(*mol, a[2], -0.54, -0.935, 0.0);
  Put(*mol, a[3], 1.33, 0.0, 0.0);
  // Both hydrogens start on their carbon. With length 1.08 and 120 degrees they should reach x =
  // 1.33 + 0.54 = 1.87 and y = -0.935 and +0.935, the mirror image of the other end.
  Put(*mol, a[4], 1.33, 0.0, 0.0);
  Put(*mol, a[5], 1.33, 0.0, 0.0);
  EXPECT_TRUE(QZPlaceHydrogens3D(*mol));
  const P c2 = At(*mol, a[3]);
  const P first = At(*mol, a[4]);
  const P second = At(*mol, a[5]);
  EXPECT_NEAR(Distance(first, c2), 1.08, kTol);  // sp2 carbon
  EXPECT_NEAR(Angle(first, c2, At(*mol, a[1])), 120.0 * kDeg, 1e-5);
  EXPECT_NEAR(first.z, 0.0, kTol);
  EXPECT_LT(first.y, 0.0);  // cis to the last substituent of the other carbon (y < 0)
  EXPECT_NEAR(second.z, 0.0, kTol);
  EXPECT_GT(second.y, 0.0);  // on the bisector
  EXPECT_NEAR(Angle(first, c2, second), 120.0 * kDeg, 1e-4);

  // A third hydrogen on a trigonal carbon stays on it.
  auto crowded = Mol("C=C([H])([H])[H]");
  std::vector<QZAtomBase*> b = Atoms(*crowded);
  Put(*crowded, b[0], -1.33, 0.0, 0.0);
  b[1]->SetHyb(2);
  // A false result does not undo the work: the first two hydrogens have moved away and only the
  // third is left behind.
  EXPECT_FALSE(QZPlaceHydrogens3D(*crowded));
  EXPECT_GT(Distance(At(*crowded, b[2]), At(*crowded, b[1])), 1.0);
  EXPECT_GT(Distance(At(*crowded, b[3]), At(*crowded, b[1])), 1.0);
  EXPECT_EQ(Distance(At(*crowded, b[4]), At(*crowded, b[1])), 0.0);
}

TEST(PlaceHydrogensTests, AcetyleneOnTheAxis) {
  auto mol = Mol("CC#C[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);
  Put(*mol, a[0], -1.46, 0.0, 0.0);
  Put(*mol, a[1], 0.0, 0.0, 0.0);
  Put(*mol, a[2], 1.2, 0.0, 0.0);
  Put(*mol, a[3], 1.2, 0.0, 0.0);
  EXPECT_TRUE(QZPlaceHydrogens3D(*mol));
  // The hydrogen continues the line of the triple bond: 1.2 + 1.06 = 2.26.
  const P h = At(*mol, a[3]);
  EXPECT_NEAR(h.x, 2.26, kTol);
  EXPECT_NEAR(h.y, 0.0, kTol);
}

// A hydroxyl hydrogen is turned toward a terminal oxygen within 3 Angstrom.
TEST(PlaceHydrogensTests, HydroxylTowardAnAcceptor) {
  // The two distances lie either side of the 3 Angstrom limit; bond length and angle must be the
  // same for both, so only the torsion differs.
  for (const double far : {2.8, 3.2}) {
    auto mol = Mol("CO[H].O=C");
    std::vector<QZAtomBase*> a = Atoms(*mol);  // 0 C, 1 O, 2 H, 3 O, 4 C
    Put(*mol, a[0], -1.43, 0.0, 0.0);
    Put(*mol, a[1], 0.0, 0.0, 0.0);
    Put(*mol, a[2], 0.0, 0.0, 0.0);
    Put(*mol, a[3], 0.0, 0.0, far);
    Put(*mol, a[4], 0.0, 0.0, far + 1.2);
    EXPECT_TRUE(QZPlaceHydrogens3D(*mol));
    const P h = At(*mol, a[2]);
    EXPECT_NEAR(Distance(h, At(*mol, a[1])), 0.95, kTol);
    EXPECT_NEAR(Angle(h, At(*mol, a[1]), At(*mol, a[0])), 109.5 * kDeg, 1e-5);
    // At 109.5 degrees the part of the bond across the C-O axis is 0.95 * sin(109.5) = 0.896, the
    // largest z possible, so 0.8 demands an almost complete turn toward the oxygen.
    if (far < 3.0) {
      EXPECT_GT(h.z, 0.8) << far;  // toward the carbonyl oxygen
    } else {
      // The methyl carbon has no other neighbour, so no torsion reference: the
      // default perpendicular of the C-O axis, (0, 0, -1), decides.
      EXPECT_NEAR(h.z, -0.95 * std::sin(109.5 * kDeg), 1e-5) << far;
    }
  }
}

TEST(PlaceHydrogensTests, ThreeNeighboursNeedTetrahedralCode) {
  auto mol = Mol("CN(C)(C)[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);  // 0 C, 1 N, 2 C, 3 C, 4 H
  Put(*mol, a[1], 0.0, 0.0, 0.3);
  Put(*mol, a[4], 0.0, 0.0, 0.3);
  Put(*mol, a[0], 1.4, 0.0, 0.0);
  Put(*mol, a[2], -0.7, 1.2, 0.0);
  Put(*mol, a[3], -0.7, -1.2, 0.0);
  a[1]->SetHyb(3);
  EXPECT_TRUE(QZPlaceHydrogens3D(*mol));
  const P h = At(*mol, a[4]);
  // The three carbons lie in the plane z = 0 and the nitrogen at 0.3 above it, so the N-H length
  // of 1.0 leads to 0.3 + 1.0 = 1.3.
  EXPECT_NEAR(h.z, 1.3, kTol);  // on the nitrogen's side of the plane
  a[1]->SetHyb(2);
  // Back onto the nitrogen, so that the second call starts from the same state and an unchanged z
  // of 0.3 proves that nothing was placed.
  Put(*mol, a[4], 0.0, 0.0, 0.3);
  EXPECT_FALSE(QZPlaceHydrogens3D(*mol));
  EXPECT_NEAR(At(*mol, a[4]).z, 0.3, kTol);
}

// Four carbons already surround the central one, which leaves no position for a fifth neighbour.
TEST(PlaceHydrogensTests, TooManyNeighbours) {
  auto mol = Mol("CC(C)(C)(C)[H]");
  std::vector<QZAtomBase*> a = Atoms(*mol);
  Put(*mol, a[0], 1.0, 0.0, 0.0);
  Put(*mol, a[2], -1.0, 0.0, 0.0);
  Put(*mol, a[3], 0.0, 1.0, 0.0);
  Put(*mol, a[4], 0.0, -1.0, 0.0);
  EXPECT_FALSE(QZPlaceHydrogens3D(*mol));
  EXPECT_EQ(Distance(At(*mol, a[5]), At(*mol, a[1])), 0.0);
}

TEST(IdealHydrogenTests, AnglesAndLengths) {
  auto mol = Mol("C=NO.CS.P=C");
  std::vector<QZAtomBase*> a = Atoms(*mol);  // 0 C, 1 N, 2 O, 3 C, 4 S, 5 P, 6 C
  // The angle depends on the neighbour it is measured from: the same nitrogen with code 2 gives
  // 112 degrees from its double-bonded carbon and 120 from its single-bonded oxygen.
  EXPECT_NEAR(QZIdealHydrogenAngle(*a[1], *a[0], 2), 112.0 * kDeg, 1e-12);
  EXPECT_NEAR(QZIdealHydrogenAngle(*a[1], *a[2], 2), 120.0 * kDeg, 1e-12);
  EXPECT_NEAR(QZIdealHydrogenAngle(*a[4], *a[3], 3), 102.0 * kDeg, 1e-12);
  EXPECT_NEAR(QZIdealHydrogenAngle(*a[5], *a[6], 2), 103.0 * kDeg, 1e-12);
  EXPECT_NEAR(QZIdealHydrogenAngle(*a[3], *a[4], 3), 109.5 * kDeg, 1e-12);  // degree 4
  // The code passed in decides the length: one and the same carbon gives 1.06, 1.08 or 1.10.
  EXPECT_EQ(QZIdealHydrogenBondLength(*a[0], 1), 1.06);
  EXPECT_EQ(QZIdealHydrogenBondLength(*a[0], 2), 1.08);
  EXPECT_EQ(QZIdealHydrogenBondLength(*a[0], 0), 1.10);
  EXPECT_EQ(QZIdealHydrogenBondLength(*a[1], 2), 1.0);
  EXPECT_EQ(QZIdealHydrogenBondLength(*a[4], 3), 1.3);
  QZGraphMolecule metals;
  EXPECT_EQ(QZIdealHydrogenBondLength(*metals.NewAtom(26u), 0), 1.61);
  EXPECT_EQ(QZIdealHydrogenBondLength(*metals.NewAtom(92u), 0), 1.5);
}

}  // namespace
}  // namespace QZChem
