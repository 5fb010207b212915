#pragma once
// Small 3D helpers: placing a point relative to others, rigid rotations and
// translations of packed coordinates, bond and dihedral angles.
//
// Points are three values x, y, z (Angstrom); angles are in radians. The float forms
// compute in double. A rotation is a 3 x 3 matrix of doubles stored row-major and
// applies to a point p as R p; with a translation t it makes the motion p' = R p + t.
// A zero-length vector is left unnormalised wherever a primitive normalises (no
// division by zero).

namespace QZChem {

// A + d (cos h u + sin h p), u the unit vector from A towards r and p a unit
// perpendicular of u: (0, u.z, -u.y) when u.y^2 >= u.x^2, else (-u.z, 0, u.x).
void QZPlacePointAtAngle(double out[3], const double a[3], const double r[3], double angle, double d);

// As QZPlacePointAtAngle with p the unit part of the direction t perpendicular to u:
// the point lies in the plane of r, A and t, on t's side.
void QZPlacePointAtAngleTorsion(double out[3], const double a[3], const double r[3], const double t[3], double angle,
                                double d);

// A + d unit(unit(A - n1) + unit(A - n2)): on the bisector, away from both neighbours.
void QZPlacePointOnBisector(double out[3], const double a[3], const double n1[3], const double n2[3], double d);

// A + d n, n the unit normal (n2 - n1) x (n3 - n1) turned to the side of the plane
// where A lies.
void QZPlacePointOnPlaneNormal(double out[3], const double a[3], const double n1[3], const double n2[3],
                               const double n3[3], double d);

// A + d unit(sqrt(2/3) unit(u1 x u2) - sqrt(1/3) unit(u1 + u2)), u1 and u2 the unit
// vectors from A towards n1 and n2: one tetrahedral position; swapping n1 and n2 gives
// the other.
void QZPlacePointTetrahedral(double out[3], const double a[3], const double n1[3], const double n2[3], double d);

// The rotation by angle about the axis from p to q, as matrix and translation (the
// axis points stay put): R = cos a I + (1 - cos a) u u^T - sin a K(u), t = p - R p.
// False, with identity and zero translation, when p and q coincide.
bool QZAxisRotation(double matrix[9], double translation[3], const double p[3], const double q[3], double angle);
// The same from cos a and sin a, for callers that turn by the same angles many times.
bool QZAxisRotation(double matrix[9], double translation[3], const double p[3], const double q[3], double cosAngle,
                    double sinAngle);

// Each of n packed points becomes R p (no translation).
void QZRotatePoints(double* xyz, unsigned n, const double matrix[9]);
// Each of n packed points gets the vector added.
void QZTranslatePoints(double* xyz, unsigned n, const double vector[3]);

// The signed dihedral angle p0-p1-p2-p3: 0 when an end is collinear with the middle
// bond, in (-pi, pi] otherwise; negative when p0 lies on the negative side of the
// second plane. Reversing the four points keeps the value. A coordinate that is not a
// number gives 0.
double QZDihedralAngle(const double p0[3], const double p1[3], const double p2[3], const double p3[3]);
double QZDihedralAngleF(const float p0[3], const float p1[3], const float p2[3], const float p3[3]);
double QZAbsDihedralAngleF(const float p0[3], const float p1[3], const float p2[3], const float p3[3]);

// The angle a-b-c at b: 0 for a zero-length arm or a coordinate that is not a number.
double QZBondAngleF(const float a[3], const float b[3], const float c[3]);

}  // namespace QZChem
