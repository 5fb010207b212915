// Torsions read and set on a conformer's own coordinate array.

#include "chem/model/conf_geometry.h"

#include <cstdint>
#include <type_traits>
#include <vector>

#include "chem/model/atom_walk.h"
#include "chem/model/bond.h"
#include "chem/model/coord_convert.h"
#include "chem/model/geometry.h"
#include "chem/model/geometry3d.h"
#include "chem/model/mol.h"
#include "system/predicate.h"

namespace QZChem {

namespace {

// The precision the arithmetic on points of a storage type starts from: double for
// double arrays, float for float and half arrays (a half is read through float).
template <class S>
using Work = std::conditional_t<std::is_same_v<S, double>, double, float>;

double Dihedral(const double (&p)[4][3]) { return QZDihedralAngle(p[0], p[1], p[2], p[3]); }
double Dihedral(const float (&p)[4][3]) { return QZDihedralAngleF(p[0], p[1], p[2], p[3]); }

// The atom's triple in working precision; false for a null atom or one beyond the array.
template <class S>
bool Load(const S* xyz, unsigned count, const QZAtomBase* atom, Work<S>* out) {
  if (atom == nullptr) return false;
  const unsigned idx = atom->GetIdx();
  if (idx >= count) return false;
  QZConvertCoords(out, xyz + std::size_t{3} * idx, 3);
  return true;
}

template <class S>
bool LoadAll(const S* xyz, unsigned count, const QZAtomBase* const (&atoms)[4], Work<S> (&p)[4][3]) {
  for (int i = 0; i < 4; ++i)
    if (!Load(xyz, count, atoms[i], p[i])) return false;
  return true;
}

template <class S>
double Torsion(const S* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
               const QZAtomBase* d) {
  Work<S> p[4][3];
  if (!LoadAll(xyz, count, {a, b, c, d}, p)) return kQZNoDihedral;
  return Dihedral(p);
}

// p becomes M p + v. In double throughout for double points; for float points M p is
// formed in double and rounded to float, then v, rounded to float, is added in float.
void Move(double* p, const double (&matrix)[9], const double (&shift)[3]) {
  QZRotatePoints(p, 1, matrix);
  QZTranslatePoints(p, 1, shift);
}

void Move(float* p, const double (&matrix)[9], const double (&shift)[3]) {
  double point[3] = {p[0], p[1], p[2]};
  QZRotatePoints(point, 1, matrix);
  for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(point[k]) + static_cast<float>(shift[k]);
}

template <class S>
bool SetTorsion(S* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c,
                const QZAtomBase* d, double angle) {
  if (a == nullptr || b == nullptr || c == nullptr || d == nullptr) return false;
  const QZBondBase* bond = b->GetBond(c);
  if (bond == nullptr || bond->IsInRing()) return false;
  Work<S> p[4][3];
  if (!LoadAll(xyz, count, {a, b, c, d}, p)) return false;
  const double current = Dihedral(p);

  // The turn about the axis from c towards b, which raises the torsion by its angle.
  const double axisFrom[3] = {p[2][0], p[2][1], p[2][2]};
  const double axisTo[3] = {p[1][0], p[1][1], p[1][2]};
  double length2 = 0.0;
  for (int k = 0; k < 3; ++k) length2 += (axisTo[k] - axisFrom[k]) * (axisTo[k] - axisFrom[k]);
  if (!(length2 > 0.0)) return false;
  double matrix[9];
  double shift[3];
  if (!QZAxisRotation(matrix, shift, axisFrom, axisTo, angle - current)) return false;

  // c's side: c and every atom reached from it without crossing b.
  std::vector<std::uint8_t> visited(count, 0);
  visited[b->GetIdx()] = 1;
  visited[c->GetIdx()] = 1;
  std::vector<QZAtomBase*> moving;
  QZWalkBreadthFirst(c, visited, moving, QZSystem::QZIsFalse<QZAtomBase>(), 0, false);
  const auto moves = [&](const QZAtomBase* atom) { return atom == c || (atom != b && visited[atom->GetIdx()] != 0); };
  if (moves(a) || !moves(d)) return false;

  for (const QZAtomBase* atom : moving) {
    const unsigned idx = atom->GetIdx();
    if (idx >= count) continue;
    S* stored = xyz + std::size_t{3} * idx;
    Work<S> point[3];
    QZConvertCoords(point, stored, 3);
    Move(point, matrix, shift);
    QZConvertCoords(stored, point, 3);
  }
  return true;
}

}  // namespace

double QZConfTorsion(const float* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d) {
  return Torsion(xyz, count, a, b, c, d);
}

double QZConfTorsion(const double* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d) {
  return Torsion(xyz, count, a, b, c, d);
}

double QZConfTorsion(const QZPlatform::QZHalfFloat* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d) {
  return Torsion(xyz, count, a, b, c, d);
}

bool QZConfSetTorsion(float* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c,
                      const QZAtomBase* d, double angle) {
  return SetTorsion(xyz, count, a, b, c, d, angle);
}

bool QZConfSetTorsion(double* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c,
                      const QZAtomBase* d, double angle) {
  return SetTorsion(xyz, count, a, b, c, d, angle);
}

bool QZConfSetTorsion(QZPlatform::QZHalfFloat* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                      QZAtomBase* c, const QZAtomBase* d, double angle) {
  return SetTorsion(xyz, count, a, b, c, d, angle);
}

}  // namespace QZChem
