/*
 * Keeps a bond's stereo mark as a data item on the bond itself, with None expressed by the item's
 * absence: setting None deletes it, just as the molecule-wide clearing does for each bond in turn.
 */
#include "chem/model/mdl_bond_stereo_marks.h"

#include <memory>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

int QZGetMDLBondStereoMark(const QZBondBase& bond) { return bond.GetData<int>(QZSystem::QZTagBondStereoMark); }

bool QZSetMDLBondStereoMark(QZBondBase& bond, int mark) {
  if (mark == QZMDLBondMark::None) {
    bond.DeleteData(QZSystem::QZTagBondStereoMark);
    return true;
  }
  return bond.SetData<int>(QZSystem::QZTagBondStereoMark, mark);
}

bool QZClearMDLBondStereoMarks(QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->DeleteData(QZSystem::QZTagBondStereoMark);
  return true;
}

}  // namespace QZChem
