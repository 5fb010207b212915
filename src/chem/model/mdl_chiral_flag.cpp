#include "chem/model/mdl_chiral_flag.h"

#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

namespace {

unsigned ChiralFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("MDLParity");
  return tag;
}

}  // namespace

bool QZMDLHasChiralFlag(const QZMolBase& mol) { return mol.HasData(ChiralFlagTag()); }

bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral) { return mol.SetData<bool>(ChiralFlagTag(), chiral); }

}  // namespace QZChem
