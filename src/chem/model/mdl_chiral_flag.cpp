#include "chem/model/mdl_chiral_flag.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

unsigned QZGetMDLChiralFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId("MDLParity");
  return tag;
}

bool QZMDLHasChiralFlag(const QZMolBase& mol) { return mol.HasData(QZGetMDLChiralFlagTag()); }

bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral) { return mol.SetData<bool>(QZGetMDLChiralFlagTag(), chiral); }

unsigned QZGetMDLAtomParityTag() {
  static const unsigned tag = QZSystem::QZGetTagId("MDLAtomParity");
  return tag;
}

void QZMDLClearParity(QZMolBase& mol) {
  const unsigned parity = QZGetMDLAtomParityTag();
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) atoms->Target()->DeleteData(parity);
  mol.DeleteData(QZGetMDLChiralFlagTag());
}

bool QZMDLActiveConfHasChiralFlag(const QZMCMolBase& mol) {
  const QZConfBase* conf = mol.GetActive();
  return conf != nullptr && QZMDLHasChiralFlag(*conf);
}

unsigned QZMDLGetActiveConfChiralFlag(const QZMCMolBase& mol) {
  const QZConfBase* conf = mol.GetActive();
  return conf != nullptr && conf->GetData<bool>(QZGetMDLChiralFlagTag()) ? 1 : 0;
}

void QZMDLSetActiveConfChiralFlag(QZMCMolBase& mol, bool chiral) {
  if (QZConfBase* conf = mol.GetActive()) QZMDLSetChiralFlag(*conf, chiral);
}

}  // namespace QZChem
