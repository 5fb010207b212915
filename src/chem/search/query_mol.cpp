#include "chem/search/query_mol.h"

#include "chem/search/query_cast.h"
#include "chem/search/query_mol_tmplt.h"
#include "system/error_handler.h"
#include "system/mapping_iterators.h"

namespace QZChem {

namespace {
using AtomCast = Cast<QZAtomBase*, QZQAtomBase*>;
using BondCast = Cast<QZBondBase*, QZQBondBase*>;

// Only implementation type 1 exists; any other is reported and gives type 1.
void CheckType(unsigned type) {
  if (type != 1) QZSystem::QZGlobalErrorHandler.Warning("nonexistent QZQMolBase type requested");
}
}  // namespace

bool QZQMolBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZQMolBase> || QZMolBase::IsOfType(id);
}

QZQAtomIter* QZQMolBase::GetQAtoms(const QZAtomPred& pred) const {
  return new QZSystem::QZDerefPtrIter<AtomCast>(AtomCast(), GetAtoms(pred));
}

QZQAtomIter* QZQMolBase::GetQAtoms() const {
  return new QZSystem::QZDerefPtrIter<AtomCast>(AtomCast(), GetAtoms());
}

QZQBondIter* QZQMolBase::GetQBonds(const QZBondPred& pred) const {
  return new QZSystem::QZDerefPtrIter<BondCast>(BondCast(), GetBonds(pred));
}

QZQBondIter* QZQMolBase::GetQBonds() const {
  return new QZSystem::QZDerefPtrIter<BondCast>(BondCast(), GetBonds());
}

void QZQMolBase::New(std::unique_ptr<QZQMolBase>& handle, unsigned type) {
  CheckType(type);
  handle = std::make_unique<QZQueryMolecule>();
}

void QZNewQMol(std::unique_ptr<QZQMolBase>& handle, const QZMolBase& mol, unsigned type) {
  CheckType(type);
  handle = std::make_unique<QZQueryMolecule>(mol);
}

}  // namespace QZChem
