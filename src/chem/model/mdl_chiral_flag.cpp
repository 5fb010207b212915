#include "chem/model/mdl_chiral_flag.h"

#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

unsigned QZGetMDLChiralFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("MDLParity");
  return tag;
}

bool QZMDLHasChiralFlag(const QZMolBase& mol) { return mol.HasData(QZGetMDLChiralFlagTag()); }

bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral) { return mol.SetData<bool>(QZGetMDLChiralFlagTag(), chiral); }

}  // namespace QZChem
