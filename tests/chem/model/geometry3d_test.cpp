/*
 * Checks the coordinate-level geometry routines on plain arrays: dihedral and bond angles,
 * rotation about an axis, and the placing of new points around a centre. Positions lie on or near
 * the coordinate axes so that the results can be worked out by hand. Where a routine leaves a
 * direction open, the test checks a distance or a symmetry instead of exact coordinates.
 * Degenerate input has to give a defined, finite result.
 */
#include "chem/model/geometry3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace QZChem {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(DihedralTests, CisTransAndReversal) {
  // The middle bond lies on the x axis, so only the y and z parts of the end points matter: cis is
  // on the same side as a, trans on the opposite side.
  const double a[3] = {1, 1, 0}, b[3] = {0, 0, 0}, c[3] = {1.5, 0, 0}, cis[3] = {0.5, 1, 0}, trans[3] = {2.5, -1, 0};
  EXPECT_DOUBLE_EQ(QZDihedralAngle(a, b, c, cis), 0.0);
  EXPECT_DOUBLE_EQ(QZDihedralAngle(a, b, c, trans), kPi);
  const double up[3] = {2, 0, 1};
  const double forward = QZDihedralAngle(a, b, c, up);
  EXPECT_NEAR(std::fabs(forward), kPi / 2, 1e-12);
  // Reading the four points backwards keeps the sign, while mirroring the last point through the
  // plane of the other three flips it.
  EXPECT_DOUBLE_EQ(QZDihedralAngle(up, c, b, a), forward);
  const double down[3] = {2, 0, -1};
  EXPECT_DOUBLE_EQ(QZDihedralAngle(a, b, c, down), -forward);
  // An end on the line of the middle bond: no plane.
  const double onAxis[3] = {3, 0, 0};
  EXPECT_EQ(QZDihedralAngle(a, b, c, onAxis), 0.0);

  const float fa[3] = {1, 1, 0}, fb[3] = {0, 0, 0}, fc[3] = {1.5f, 0, 0}, fd[3] = {2, 0, -1};
  EXPECT_NEAR(QZDihedralAngleF(fa, fb, fc, fd), -forward, 1e-6);
  EXPECT_NEAR(QZAbsDihedralAngleF(fa, fb, fc, fd), kPi / 2, 1e-6);
}

TEST(BondAngleTests, EdgeCases) {
  const float a[3] = {1, 0, 0}, b[3] = {0, 0, 0}, c[3] = {0, 2, 0}, back[3] = {-3, 0, 0}, same[3] = {2, 0, 0};
  EXPECT_NEAR(QZBondAngleF(a, b, c), kPi / 2, 1e-12);
  EXPECT_EQ(QZBondAngleF(a, b, back), kPi);
  EXPECT_EQ(QZBondAngleF(a, b, same), 0.0);
  // With the first point on the vertex there is no direction to measure from, and the result is 0.
  EXPECT_EQ(QZBondAngleF(b, b, c), 0.0);
}

TEST(RotationTests, AxisRotationAndTranslation) {
  double m[9], t[3];
  const double p[3] = {1, 1, 0}, q[3] = {1, 1, 5};
  ASSERT_TRUE(QZAxisRotation(m, t, p, q, kPi / 2));
  // A point on the axis stays put; one off the axis turns by a quarter.
  double points[6] = {1, 1, 3, 2, 1, 0};
  // Rotate first, then translate: m turns about the origin, and t brings the axis back. A quarter
  // turn alone would carry (1, 1, 3) to (-1, 1, 3) or (1, -1, 3), depending on its sense.
  QZRotatePoints(points, 2, m);
  QZTranslatePoints(points, 2, t);
  EXPECT_NEAR(points[0], 1, 1e-12);
  EXPECT_NEAR(points[1], 1, 1e-12);
  EXPECT_NEAR(points[2], 3, 1e-12);
  // The point starts one unit from the axis along x. Distance 1 with x back at 1 means the offset
  // now lies wholly along y; the sense of the turn is left open.
  EXPECT_NEAR(std::hypot(points[3] - 1, points[4] - 1), 1.0, 1e-12);
  EXPECT_NEAR(points[3], 1, 1e-12);
  EXPECT_NEAR(points[5], 0, 1e-12);

  // Two equal points define no axis. The call fails but still overwrites m and t with a transform
  // that moves nothing, so the quarter turn from above is gone.
  ASSERT_FALSE(QZAxisRotation(m, t, p, p, 1.0));
  double unchanged[3] = {4, 5, 6};
  QZRotatePoints(unchanged, 1, m);
  QZTranslatePoints(unchanged, 1, t);
  EXPECT_EQ(unchanged[0], 4);
  EXPECT_EQ(unchanged[1], 5);
  EXPECT_EQ(unchanged[2], 6);
}

TEST(PlacementTests, Primitives) {
  const double a[3] = {0, 0, 0}, r[3] = {2, 0, 0};
  double out[3];
  QZPlacePointAtAngle(out, a, r, kPi / 2, 1.5);
  EXPECT_NEAR(out[0], 0, 1e-12);
  // The angle fixes the point only up to a turn around the reference arm, so its distance from
  // that arm is checked.
  EXPECT_NEAR(std::hypot(out[1], out[2]), 1.5, 1e-12);

  const double t[3] = {5, 0, -3};
  QZPlacePointAtAngleTorsion(out, a, r, t, 2 * kPi / 3, 1.0);
  // x is cos 120° = -0.5, and the remaining sin 120° points to the side of t, which is -z. The x
  // value of t has no influence.
  EXPECT_NEAR(out[0], -0.5, 1e-12);
  EXPECT_NEAR(out[1], 0, 1e-12);
  EXPECT_NEAR(out[2], -std::sqrt(3.0) / 2, 1e-12);

  const double n1[3] = {1, 0, 0}, n2[3] = {0, 1, 0};
  QZPlacePointOnBisector(out, a, n1, n2, std::sqrt(2.0));
  // The point goes opposite to the bisector of the two neighbours: their sum points along (1, 1),
  // so a length of √2 gives (-1, -1).
  EXPECT_NEAR(out[0], -1, 1e-12);
  EXPECT_NEAR(out[1], -1, 1e-12);

  const double above[3] = {0, 0, 1}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0}, p3[3] = {-1, -1, 0};
  QZPlacePointOnPlaneNormal(out, above, p1, p2, p3, 1.0);
  // The new point moves away from the plane of the three neighbours, on the side where the centre
  // already is: 1 + 1 = 2 above, -1 - 1 = -2 below.
  EXPECT_NEAR(out[2], 2, 1e-12);
  const double below[3] = {0, 0, -1};
  QZPlacePointOnPlaneNormal(out, below, p1, p2, p3, 1.0);
  EXPECT_NEAR(out[2], -2, 1e-12);

  // Tetrahedral positions from two arms at the tetrahedral angle: the mirror pair.
  const double cosT = -1.0 / 3.0;
  const double arm1[3] = {1, 0, 0}, arm2[3] = {cosT, std::sqrt(1 - cosT * cosT), 0};
  double left[3], right[3];
  QZPlacePointTetrahedral(left, a, arm1, arm2, 1.0);
  QZPlacePointTetrahedral(right, a, arm2, arm1, 1.0);
  EXPECT_NEAR(left[2], -right[2], 1e-12);
  // The arms are unit vectors with z = 0 and the bond length is 1, so this dot product is the
  // cosine itself.
  EXPECT_NEAR(left[0] * arm1[0] + left[1] * arm1[1], cosT, 1e-9);
  EXPECT_NEAR(left[0] * arm2[0] + left[1] * arm2[1], cosT, 1e-9);

  // A degenerate reference: no division by zero, the point stays on A.
  QZPlacePointAtAngle(out, a, a, 1.0, 1.0);
  EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]));
}

}  // namespace
}  // namespace QZChem
