/*
 * Supplies the behaviour shared by query molecules: type tests, iterators that cast each ordinary
 * element to its query type, the size-test reset, and creation through the query factory into a
 * caller's handle. The casts are unchecked and rely on the molecule holding query atoms and bonds
 * only.
 */
#include "chem/search/query_mol.h"

#include <memory>

#include "chem/model/mol_factory.h"
#include "chem/search/expr_walk.h"
#include "chem/search/query_factory.h"
#include "chem/search/query_cast.h"
#include "system/mapping_iterators.h"

namespace QZChem {

namespace {
using AtomCast = Cast<QZAtomBase*, QZQAtomBase*>;
using BondCast = Cast<QZBondBase*, QZQBondBase*>;
}  // namespace

bool QZQMolBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZQMolBase> || QZMolBase::IsOfType(id);
}

QZMolBase* QZQMolBase::CreateMolCopy() const { return QZNewMolCopy(*this, 1); }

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

void QZQMolBase::ResetSizeExprs() {
  const std::unique_ptr<QZQAtomIter> atoms(GetQAtoms());
  // The trees are changed in place through the non-const GetExpr; bond expressions are not
  // visited.
  for (; atoms->IsValid(); atoms->Next()) QZResetSizeExprsInTree(atoms->Target()->GetExpr());
}

void QZQMolBase::New(std::unique_ptr<QZQMolBase>& handle, unsigned type) {
  handle.reset(QZNewQueryMol(type));
}

void QZNewQMol(std::unique_ptr<QZQMolBase>& handle, const QZMolBase& mol, unsigned type) {
  // The copy is complete before reset deletes the old molecule, so mol may be the very one the
  // handle holds.
  handle.reset(QZNewQueryMolCopy(mol, type));
}

}  // namespace QZChem
