#pragma once
// The one kind of bond in a crystal molecule.

#include "chem/model/bond.h"
#include "chem/model/mol.h"

namespace QZChem::Cif {

// A single bond between the atoms: order 1, integer type 1, type text "1".
inline QZBondBase* NewCrystalBond(QZMolBase& mol, QZAtomBase* begin, QZAtomBase* end) {
  QZBondBase* bond = mol.NewBond(begin, end, 0);
  if (bond == nullptr) return nullptr;
  bond->SetIntType(1);
  bond->SetType("1");
  bond->SetOrder(1);
  return bond;
}

}  // namespace QZChem::Cif
