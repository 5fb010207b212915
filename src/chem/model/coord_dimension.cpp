/*
 * Finds which axes a molecule's coordinates use by walking its atoms once and stopping as soon as
 * the answer can no longer change. The molecule is modified only by QZSetDimensionFromCoords.
 */
#include "chem/model/coord_dimension.h"

#include <cmath>
#include <memory>

#include "chem/model/mol.h"

namespace QZChem {

namespace {

// The NaN test is needed because NaN compares unequal to zero; negative zero compares equal and so
// counts as unused.
bool Used(float value) { return value != 0.0f && !std::isnan(value); }

// Calls visit with each atom's coordinates until it answers false.
template <class Visit>
void ForEachTriple(const QZMolBase& mol, Visit visit) {
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    mol.GetCoords(atoms->Target(), xyz);
    if (!visit(xyz)) return;
  }
}

}  // namespace

int QZCountUsedAxes(const QZMolBase& mol) {
  bool used[3] = {false, false, false};
  ForEachTriple(mol, [&](const float* xyz) {
    for (int k = 0; k < 3; ++k) used[k] = used[k] || Used(xyz[k]);
    return !(used[0] && used[1] && used[2]);
  });
  return int{used[0]} + int{used[1]} + int{used[2]};
}

int QZGuessDimension(const QZMolBase& mol) {
  bool flat = false;
  bool deep = false;
  ForEachTriple(mol, [&](const float* xyz) {
    // Plain assignment is enough: the walk stops at the first used z, so a true value is never
    // overwritten.
    deep = Used(xyz[2]);
    flat = flat || Used(xyz[0]) || Used(xyz[1]);
    return !deep;
  });
  if (deep) return 3;
  if (flat) return 2;
  return mol.NumAtoms() == 1 ? static_cast<int>(mol.GetDimension()) : 0;
}

bool QZSetDimensionFromCoords(QZMolBase& mol) { return mol.SetDimension(static_cast<unsigned>(QZGuessDimension(mol))); }

}  // namespace QZChem
