/*
 * Computes the unsigned dihedral angle of four atoms, 0 to 180 degrees, as the angle between the
 * normals of planes a-b-c and b-c-d.
 */
#include "chem/search/internal/search_geometry.h"

#include <cmath>

#include "chem/model/mol.h"

namespace QZChem {

namespace {

struct Vec3 {
  double x, y, z;
};
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A null atom is placed at the origin.
Vec3 CoordsOf(const QZMolBase& mol, const QZAtomBase* atom) {
  double xyz[3] = {0.0, 0.0, 0.0};
  if (atom != nullptr) mol.GetCoords(atom, xyz);
  return {xyz[0], xyz[1], xyz[2]};
}

}  // namespace

double QZSearchDihedralDegrees(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b,
                               const QZAtomBase* c, const QZAtomBase* d) {
  const Vec3 pa = CoordsOf(mol, a);
  const Vec3 pb = CoordsOf(mol, b);
  const Vec3 pc = CoordsOf(mol, c);
  const Vec3 pd = CoordsOf(mol, d);
  const Vec3 n1 = Cross(Sub(pb, pa), Sub(pc, pb));
  const Vec3 n2 = Cross(Sub(pc, pb), Sub(pd, pc));
  const double len = std::sqrt(Dot(n1, n1) * Dot(n2, n2));
  // Three collinear or coincident atoms give a zero normal and would divide by zero; the negated
  // test also catches NaN.
  if (!(len > 1e-12)) return 0.0;
  double cosine = Dot(n1, n2) / len;
  // Rounding can push the ratio just past 1, where acos gives NaN. A flat cis arrangement has
  // cosine 1 and gives 0, a trans one -1 and 180.
  cosine = cosine > 1.0 ? 1.0 : cosine < -1.0 ? -1.0 : cosine;
  return std::acos(cosine) * (180.0 / 3.14159265358979323846);
}

}  // namespace QZChem
