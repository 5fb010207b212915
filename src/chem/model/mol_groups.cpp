// The group operations of a molecule. Groups live in the molecule's generic data; they
// come with the group module, and until then a molecule has none and makes none.

#include "chem/model/mol.h"
#include "system/iterator.h"

namespace QZChem {

unsigned QZMolBase::NumGroups() const { return 0; }

QZGroupBase* QZMolBase::NewGroup(unsigned, const QZAtomBondSet&) { return nullptr; }

QZGroupBase* QZMolBase::NewGroup(unsigned, const std::vector<QZAtomBase*>&, const std::vector<QZBondBase*>&) {
  return nullptr;
}

QZGroupBase* QZMolBase::NewGroup(unsigned, const std::vector<QZBondBase*>&) { return nullptr; }

QZGroupBase* QZMolBase::NewGroup(unsigned, const std::vector<QZAtomBase*>&) { return nullptr; }

bool QZMolBase::DeleteGroup(QZGroupBase*) { return false; }

QZGroupBase* QZMolBase::GetGroup(const QZGroupPred&) const { return nullptr; }

QZGroupIter* QZMolBase::GetGroups(const QZGroupPred&) const { return new QZSystem::QZEmptyIter<QZGroupBase>; }

QZGroupIter* QZMolBase::GetGroups() const { return new QZSystem::QZEmptyIter<QZGroupBase>; }

}  // namespace QZChem
