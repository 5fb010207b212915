/*
 * Gives query atoms and bonds their type tests and presents an atom's neighbours and bonds as
 * query elements. Each getter wraps the ordinary iterator in a cast applied per element; the cast
 * is static and unchecked, so every neighbour and bond must itself be of the query kind.
 */
#include "chem/search/query_atom.h"

#include "chem/search/query_cast.h"
#include "system/mapping_iterators.h"

namespace QZChem {

namespace {
using AtomCast = Cast<QZAtomBase*, QZQAtomBase*>;
using BondCast = Cast<QZBondBase*, QZQBondBase*>;
}  // namespace

// Ids other than this class's own go on to the atom base; the expression holder is not consulted.
bool QZQAtomBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZQAtomBase> || QZAtomBase::IsOfType(id);
}

QZQAtomIter* QZQAtomBase::GetQAtoms(const QZAtomPred& pred) const {
  return new QZSystem::QZDerefPtrIter<AtomCast>(AtomCast(), GetAtoms(pred));
}

QZQAtomIter* QZQAtomBase::GetQAtoms() const {
  return new QZSystem::QZDerefPtrIter<AtomCast>(AtomCast(), GetAtoms());
}

QZQBondIter* QZQAtomBase::GetQBonds(const QZBondPred& pred) const {
  return new QZSystem::QZDerefPtrIter<BondCast>(BondCast(), GetBonds(pred));
}

QZQBondIter* QZQAtomBase::GetQBonds() const {
  return new QZSystem::QZDerefPtrIter<BondCast>(BondCast(), GetBonds());
}

bool QZQBondBase::IsOfType(std::uint64_t id) const {
  return id == QZSystem::QZTypeId<QZQBondBase> || QZBondBase::IsOfType(id);
}

}  // namespace QZChem
