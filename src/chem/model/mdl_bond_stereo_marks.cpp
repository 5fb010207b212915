#include "chem/model/mdl_bond_stereo_marks.h"

#include <memory>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

bool QZClearMDLBondStereoMarks(QZMolBase& mol) {
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) bonds->Target()->DeleteData(QZSystem::QZTagBondStereoMark);
  return true;
}

}  // namespace QZChem
