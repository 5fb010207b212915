/*
 * Computes point placements, rotations and angles by loading raw coordinate triples into Vec3
 * values, working in double and storing the result. The placement functions each build a unit
 * direction and step the distance d from the origin atom. The two angle routines share one
 * pattern: reject a zero or not-a-number length product, clamp the cosine, then take acos.
 * Rotations are built once by QZAxisRotation and applied in place to packed points.
 */
#include "chem/model/geometry3d.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "chem/model/vec3.h"

namespace QZChem {

using namespace Geometry;

namespace {

// The squares of the two factors add up to 1, so weighting two perpendicular unit vectors with
// them gives a unit vector again. The two mirrored positions have a cosine of 1/3 - 2/3 = -1/3
// between them, the tetrahedral 109.47 degrees.
constexpr double kSqrtTwoThirds = 0.816496580927726;
constexpr double kSqrtOneThird = 0.5773502691896257;

// The result lies at distance d from a provided u and p are perpendicular unit vectors. Angle 0
// points along u, pi/2 along p.
Vec3 AtAngle(const Vec3& a, const Vec3& u, const Vec3& p, double angle, double d) {
  return a + d * (std::cos(angle) * u + std::sin(angle) * p);
}

// The size is the angle between the normals of the two planes, the sign comes from the side of the
// second plane. For (1,0,0), (0,0,0), (0,0,1), (0,1,1) the normals are (0,1,0) and (-1,0,0), so c
// is 0; b0 dot m2 is 1, giving +pi/2.
double Dihedral(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3) {
  const Vec3 b0 = p1 - p0;
  const Vec3 b1 = p2 - p1;
  const Vec3 b2 = p3 - p2;
  const Vec3 m1 = Cross(b0, b1);
  const Vec3 m2 = Cross(b1, b2);
  const double norms = Length(m1) * Length(m2);
  if (!(norms > 0.0)) return 0.0;  // no plane, or a coordinate that is not a number
  const double c = Dot(m1, m2) / norms;
  // Rounding can push c slightly past 1 or -1, where acos gives no number. Returning pi here,
  // before the sign is applied, also keeps -pi out of the results.
  if (c >= 1.0) return 0.0;
  if (!(c > -1.0)) return std::numbers::pi;
  const double angle = std::acos(c);
  return Dot(b0, m2) < 0.0 ? -angle : angle;
}

}  // namespace

void QZPlacePointAtAngle(double out[3], const double a[3], const double r[3], double angle, double d) {
  const Vec3 origin = Load(a);
  const Vec3 u = Unit(Load(r) - origin);
  // Leaves out the smaller of x and y, so p cannot vanish for a unit u: its squared length before
  // Unit is at least 1/2. For u = (0,0,1) this gives (0,1,0).
  const Vec3 p = u.y * u.y >= u.x * u.x ? Unit(Vec3{0.0, u.z, -u.y}) : Unit(Vec3{-u.z, 0.0, u.x});
  Store(out, AtAngle(origin, u, p, angle, d));
}

void QZPlacePointAtAngleTorsion(double out[3], const double a[3], const double r[3], const double t[3], double angle,
                                double d) {
  const Vec3 origin = Load(a);
  const Vec3 u = Unit(Load(r) - origin);
  const Vec3 dir = Load(t);
  // Subtracting the part along u leaves the perpendicular part. t is a direction, not a point, so
  // the origin is not subtracted from it; if it is parallel to u, nothing is left to choose a
  // side.
  const Vec3 p = Unit(dir - Dot(dir, u) * u);
  Store(out, AtAngle(origin, u, p, angle, d));
}

void QZPlacePointOnBisector(double out[3], const double a[3], const double n1[3], const double n2[3], double d) {
  const Vec3 origin = Load(a);
  // Each arm is normalised first, so a longer bond does not pull the bisector towards itself. With
  // exactly opposite neighbours the arms cancel and the point falls on a.
  const Vec3 dir = Unit(Unit(origin - Load(n1)) + Unit(origin - Load(n2)));
  Store(out, origin + d * dir);
}

void QZPlacePointOnPlaneNormal(double out[3], const double a[3], const double n1[3], const double n2[3],
                               const double n3[3], double d) {
  const Vec3 origin = Load(a);
  const Vec3 first = Load(n1);
  Vec3 n = Unit(Cross(Load(n2) - first, Load(n3) - first));
  // The cross product's sign depends on the order of the neighbours; this flip removes that
  // dependence, except when a lies in their plane.
  if (Dot(origin - first, n) < 0.0) n = -1.0 * n;
  Store(out, origin + d * n);
}

void QZPlacePointTetrahedral(double out[3], const double a[3], const double n1[3], const double n2[3], double d) {
  const Vec3 origin = Load(a);
  const Vec3 u1 = Unit(Load(n1) - origin);
  const Vec3 u2 = Unit(Load(n2) - origin);
  const Vec3 dir = Unit(kSqrtTwoThirds * Unit(Cross(u1, u2)) - kSqrtOneThird * Unit(u1 + u2));
  Store(out, origin + d * dir);
}

namespace {

// One packed point becomes R p.
void RotatePoint(double* p, const double matrix[9]) {
  // Read out first, because p is overwritten while all three values are still needed.
  const double x = p[0], y = p[1], z = p[2];
  p[0] = matrix[0] * x + matrix[1] * y + matrix[2] * z;
  p[1] = matrix[3] * x + matrix[4] * y + matrix[5] * z;
  p[2] = matrix[6] * x + matrix[7] * y + matrix[8] * z;
}

}  // namespace

bool QZAxisRotation(double matrix[9], double translation[3], const double p[3], const double q[3], double angle) {
  return QZAxisRotation(matrix, translation, p, q, std::cos(angle), std::sin(angle));
}

bool QZAxisRotation(double matrix[9], double translation[3], const double p[3], const double q[3], double cosAngle,
                    double sinAngle) {
  const Vec3 from = Load(p);
  const Vec3 axis = Load(q) - from;
  const double length = Length(axis);
  // Without an axis the outputs still form a valid motion that moves nothing, so a caller may
  // apply them without testing the result.
  if (length == 0.0) {
    for (int i = 0; i < 9; ++i) matrix[i] = i % 4 == 0 ? 1.0 : 0.0;
    translation[0] = translation[1] = translation[2] = 0.0;
    return false;
  }
  const Vec3 u = (1.0 / length) * axis;
  const double c = cosAngle;
  const double s = sinAngle;
  const double t = 1.0 - c;
  // cos a I + (1 - cos a) u u^T - sin a K(u), K(u) the cross-product matrix of u.
  matrix[0] = c + t * u.x * u.x;
  // These signs fix the sense of rotation: about +z by pi/2, matrix[1] is 1 and matrix[3] is -1,
  // so (1,0,0) goes to (0,-1,0).
  matrix[1] = t * u.x * u.y + s * u.z;
  matrix[2] = t * u.x * u.z - s * u.y;
  matrix[3] = t * u.y * u.x - s * u.z;
  matrix[4] = c + t * u.y * u.y;
  matrix[5] = t * u.y * u.z + s * u.x;
  matrix[6] = t * u.z * u.x + s * u.y;
  matrix[7] = t * u.z * u.y - s * u.x;
  matrix[8] = c + t * u.z * u.z;
  // Rotation about the origin moves p; the translation brings it back, which keeps the whole axis
  // in place.
  double rotated[3] = {p[0], p[1], p[2]};
  RotatePoint(rotated, matrix);
  for (int i = 0; i < 3; ++i) translation[i] = p[i] - rotated[i];
  return true;
}

void QZRotatePoints(double* xyz, unsigned n, const double matrix[9]) {
  // The index is widened before it is scaled, so 3 * i cannot wrap in unsigned arithmetic for very
  // large sets.
  for (unsigned i = 0; i < n; ++i) RotatePoint(xyz + 3 * static_cast<std::size_t>(i), matrix);
}

void QZTranslatePoints(double* xyz, unsigned n, const double vector[3]) {
  for (unsigned i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) xyz[3 * static_cast<std::size_t>(i) + k] += vector[k];
}

double QZDihedralAngle(const double p0[3], const double p1[3], const double p2[3], const double p3[3]) {
  return Dihedral(Load(p0), Load(p1), Load(p2), Load(p3));
}

double QZDihedralAngleF(const float p0[3], const float p1[3], const float p2[3], const float p3[3]) {
  return Dihedral(Load(p0), Load(p1), Load(p2), Load(p3));
}

double QZAbsDihedralAngleF(const float p0[3], const float p1[3], const float p2[3], const float p3[3]) {
  return std::fabs(QZDihedralAngleF(p0, p1, p2, p3));
}

double QZBondAngleF(const float a[3], const float b[3], const float c[3]) {
  const Vec3 vertex = Load(b);
  const Vec3 u = Load(a) - vertex;
  const Vec3 v = Load(c) - vertex;
  const double norms = Length(u) * Length(v);
  if (!(norms > 0.0)) return 0.0;  // a zero-length arm, or a coordinate that is not a number
  const double cosine = Dot(u, v) / norms;
  // The same clamp against rounding as in Dihedral. Arms (1,0,0) and (-2,0,0) give -2 / 2 = -1 and
  // so pi.
  if (cosine >= 1.0) return 0.0;
  if (!(cosine > -1.0)) return std::numbers::pi;
  return std::acos(cosine);
}

}  // namespace QZChem
