/*
 * Measures distances, angles and torsions between atoms by copying their coordinates out of the
 * molecule and computing on the copies. The angle formulas themselves are those of the 3D helpers.
 */
#include "chem/model/geometry.h"

#include <cmath>

#include "chem/model/geometry3d.h"
#include "chem/model/mol.h"

namespace QZChem {

namespace {

struct Point {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
};

// The point starts at zero, so its values are defined even if GetCoords were to store nothing.
Point CoordsOf(const QZMolBase& mol, const QZAtomBase* atom) {
  Point p;
  mol.GetCoords(atom, p.xyz);
  return p;
}

}  // namespace

double QZGetDistance2(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b) {
  const Point pa = CoordsOf(mol, a);
  const Point pb = CoordsOf(mol, b);
  double sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    // Both floats are widened before the subtraction, so the difference is not rounded to float.
    const double d = static_cast<double>(pa.xyz[k]) - static_cast<double>(pb.xyz[k]);
    sum += d * d;
  }
  return sum;
}

double QZGetDistance(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b) {
  return std::sqrt(QZGetDistance2(mol, a, b));
}

double QZAngle(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c) {
  return QZBondAngleF(CoordsOf(mol, a).xyz, CoordsOf(mol, b).xyz, CoordsOf(mol, c).xyz);
}

double QZDihedral(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                  const QZAtomBase* d) {
  // Tested before any coordinates are read. The answer lies far outside (-pi, pi], so it cannot be
  // taken for an angle.
  if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return kQZNoDihedral;
  return QZDihedralAngleF(CoordsOf(mol, a).xyz, CoordsOf(mol, b).xyz, CoordsOf(mol, c).xyz, CoordsOf(mol, d).xyz);
}

double QZAbsDihedral(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                     const QZAtomBase* d) {
  const double angle = QZDihedral(mol, a, b, c, d);
  // QZDihedral hands back this very constant, so an exact comparison is enough.
  return angle == kQZNoDihedral ? angle : std::fabs(angle);
}

}  // namespace QZChem
