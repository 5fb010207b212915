/*
 * Stores MDL chirality as tagged data at two levels, a bool on a molecule and an unsigned on its
 * atoms. Setting an atom's parity also raises the flag of its parent molecule, and clearing
 * removes both levels. The active-conformer functions read and write the flag on the conformer
 * object, not on the multi-conformer molecule that holds it.
 */
#include "chem/model/mdl_chiral_flag.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/mc_mol.h"
#include "chem/model/mol.h"
#include "system/tags.h"

namespace QZChem {

const char* QZGetMDLParityTagName() { return "MDLParity"; }

const char* QZGetMDLAtomParityTagName() { return "MDLAtomParity"; }

unsigned QZGetMDLChiralFlagTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetMDLParityTagName());
  return tag;
}

unsigned QZGetMDLAtomParityTag() {
  static const unsigned tag = QZSystem::QZGetTagId(QZGetMDLAtomParityTagName());
  return tag;
}

bool QZMDLHasChiralFlag(const QZMolBase& mol) { return mol.HasData(QZGetMDLChiralFlagTag()); }

bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral) { return mol.SetData<bool>(QZGetMDLChiralFlagTag(), chiral); }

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
  // A flag stored as false and an absent flag both give 0 here; QZMDLActiveConfHasChiralFlag tells
  // them apart.
  return conf != nullptr && conf->GetData<bool>(QZGetMDLChiralFlagTag()) ? 1 : 0;
}

void QZMDLSetActiveConfChiralFlag(QZMCMolBase& mol, bool chiral) {
  if (QZConfBase* conf = mol.GetActive()) QZMDLSetChiralFlag(*conf, chiral);
}

bool QZMDLSetAtomParity(QZAtomBase* atom, unsigned parity) {
  if (atom == nullptr) return false;
  const bool stored = atom->SetData<unsigned>(QZGetMDLAtomParityTag(), parity);
  // A refused store leaves the molecule's flag as it was.
  if (stored)
    if (QZMolBase* mol = atom->GetParent()) QZMDLSetChiralFlag(*mol, true);
  return stored;
}

}  // namespace QZChem
