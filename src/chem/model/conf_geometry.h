#pragma once
// Torsions on a conformer's own coordinate array, in its storage precision (float,
// double or half float; long double conformers store double). xyz holds `count`
// triples, at least the molecule's GetMaxAtomIdx.

#include "chem/model/atom.h"
#include "platform/half_float.h"

namespace QZChem {

// The signed torsion a-b-c-d; 3.4028234663852886e38 when an atom is null or has no
// triple in the array.
double QZConfTorsion(const float* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d);
double QZConfTorsion(const double* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d);
double QZConfTorsion(const QZPlatform::QZHalfFloat* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                     const QZAtomBase* c, const QZAtomBase* d);

// Rotates c's side of the bond b-c so that the torsion a-b-c-d becomes the angle (see
// QZConfBase::SetTorsion).
bool QZConfSetTorsion(float* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c,
                      const QZAtomBase* d, double angle);
bool QZConfSetTorsion(double* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b, QZAtomBase* c,
                      const QZAtomBase* d, double angle);
bool QZConfSetTorsion(QZPlatform::QZHalfFloat* xyz, unsigned count, const QZAtomBase* a, const QZAtomBase* b,
                      QZAtomBase* c, const QZAtomBase* d, double angle);

}  // namespace QZChem
