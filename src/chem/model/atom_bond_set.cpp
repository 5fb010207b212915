#include "chem/model/atom_bond_set.h"

#include <algorithm>
#include <memory>

#include "chem/model/mol.h"
#include "system/error_handler.h"
#include "system/filter_iterators.h"
#include "system/iterator.h"
#include "system/vector_iterators.h"

namespace QZChem {

namespace {

template <class Elem>
QZMolBase* FirstParent(const std::vector<Elem*>& elements) {
  for (const Elem* e : elements)
    if (e != nullptr && !e->IsDeleted()) return e->GetParent();
  return nullptr;
}

template <class Elem>
bool Contains(const std::vector<Elem*>& elements, const Elem* e) {
  return std::find(elements.begin(), elements.end(), e) != elements.end();
}

template <class Elem>
QZSystem::QZIterBase<Elem>* ListIter(const std::vector<Elem*>& elements) {
  if (elements.empty()) return new QZSystem::QZEmptyIter<Elem>;
  return new QZSystem::QZVectorPtrIter<Elem>(&elements);
}

template <class Elem>
QZSystem::QZIterBase<Elem>* ListIter(const std::vector<Elem*>& elements,
                                     const QZSystem::QZUnaryPredicate<Elem>& pred) {
  if (elements.empty()) return new QZSystem::QZEmptyIter<Elem>;
  return new QZSystem::QZPredVectorPtrIter<QZSystem::QZUnaryPredicate<Elem>>(pred, &elements);
}

template <class Elem>
unsigned CountIf(const std::vector<Elem*>& elements, const QZSystem::QZUnaryPredicate<Elem>& pred) {
  unsigned count = 0;
  for (const Elem* e : elements)
    if (e != nullptr && pred(*e)) ++count;
  return count;
}

template <class Elem>
void DropDeleted(std::vector<Elem*>& elements) {
  std::erase_if(elements, [](const Elem* e) { return e == nullptr || e->IsDeleted(); });
}

}  // namespace

QZAtomBondSet::QZAtomBondSet(QZAtomIter* atoms, QZBondIter* bonds) {
  const std::unique_ptr<QZAtomIter> ownedAtoms(atoms);
  const std::unique_ptr<QZBondIter> ownedBonds(bonds);
  if (atoms != nullptr)
    for (atoms->ToFirst(); atoms->IsValid(); atoms->Next()) AddAtom(atoms->Target());
  if (bonds != nullptr)
    for (bonds->ToFirst(); bonds->IsValid(); bonds->Next()) AddBond(bonds->Target());
}

QZAtomBondSet::QZAtomBondSet(const QZAtomBondSet& other, QZAtomBase* const* atomMap,
                             QZBondBase* const* bondMap)
    : QZSystem::QZRoleSet(other) {
  if (atomMap == nullptr) {
    atoms_ = other.atoms_;
  } else {
    for (const QZAtomBase* atom : other.atoms_) AddAtom(atomMap[atom->GetIdx()]);
  }
  if (bondMap == nullptr) {
    bonds_ = other.bonds_;
  } else {
    for (const QZBondBase* bond : other.bonds_) AddBond(bondMap[bond->GetIdx()]);
  }
}

QZAtomBondSet& QZAtomBondSet::operator=(const QZAtomBondSet& other) {
  if (this == &other) return *this;
  QZSystem::QZRoleSet::operator=(other);
  atoms_ = other.atoms_;
  bonds_ = other.bonds_;
  return *this;
}

QZAtomBondSet* QZAtomBondSet::CreateCopy() const { return new QZAtomBondSet(*this); }

void QZAtomBondSet::Clear() {
  QZSystem::QZRoleSet::Clear();
  ClearAtomsAndBonds();
}

void QZAtomBondSet::ClearAtomsAndBonds() {
  ClearAtoms();
  ClearBonds();
}

void QZAtomBondSet::ClearAtoms() { atoms_.clear(); }

void QZAtomBondSet::ClearBonds() { bonds_.clear(); }

QZMolBase* QZAtomBondSet::GetParent() const {
  if (!atoms_.empty()) return FirstParent(atoms_);
  return FirstParent(bonds_);
}

bool QZAtomBondSet::AddAtom(QZAtomBase* atom) {
  if (atom == nullptr || atom->IsDeleted()) return false;
  if (const QZMolBase* parent = GetParent(); parent != nullptr && atom->GetParent() != parent) return false;
  if (Contains(atoms_, static_cast<const QZAtomBase*>(atom))) return false;
  atoms_.push_back(atom);
  return true;
}

bool QZAtomBondSet::AddBond(QZBondBase* bond) {
  if (bond == nullptr || bond->IsDeleted()) return false;
  if (const QZMolBase* parent = GetParent(); parent != nullptr && bond->GetParent() != parent) return false;
  if (Contains(bonds_, static_cast<const QZBondBase*>(bond))) return false;
  bonds_.push_back(bond);
  return true;
}

bool QZAtomBondSet::AddAtoms(const std::vector<QZAtomBase*>& atoms) {
  bool added = false;
  for (QZAtomBase* atom : atoms) added |= AddAtom(atom);
  return added;
}

bool QZAtomBondSet::AddBonds(const std::vector<QZBondBase*>& bonds) {
  bool added = false;
  for (QZBondBase* bond : bonds) added |= AddBond(bond);
  return added;
}

bool QZAtomBondSet::RemoveAtom(const QZAtomBase* atom) {
  if (atom == nullptr || atoms_.empty() || atom->GetParent() != GetParent()) return false;
  const auto at = std::find(atoms_.begin(), atoms_.end(), atom);
  if (at == atoms_.end()) return false;
  atoms_.erase(at);
  return true;
}

bool QZAtomBondSet::RemoveBond(const QZBondBase* bond) {
  if (bond == nullptr || bonds_.empty() || bond->GetParent() != GetParent()) return false;
  const auto at = std::find(bonds_.begin(), bonds_.end(), bond);
  if (at == bonds_.end()) return false;
  bonds_.erase(at);
  return true;
}

bool QZAtomBondSet::Remove(const QZAtomBondSet& other) {
  if (const QZMolBase* parent = GetParent(); parent != nullptr && parent != other.GetParent()) {
    QZSystem::QZGlobalErrorHandler.Warning("%s QZAtomBondSet collection objects are not from the same molecules!",
                                           "QZAtomBondSet::Remove()");
    return false;
  }
  if (this == &other) {
    // Removing a set from itself empties it; walk a copy so the lists stay stable.
    const QZAtomBondSet copy(other);
    return Remove(copy);
  }
  bool removed = false;
  for (const QZAtomBase* atom : other.atoms_) removed |= RemoveAtom(atom);
  for (const QZBondBase* bond : other.bonds_) removed |= RemoveBond(bond);
  return removed;
}

bool QZAtomBondSet::HasAtom(const QZAtomBase* atom) const { return Contains(atoms_, atom); }

bool QZAtomBondSet::HasBond(const QZBondBase* bond) const { return Contains(bonds_, bond); }

unsigned QZAtomBondSet::CountAtoms(const QZAtomPred& pred) const { return CountIf(atoms_, pred); }

unsigned QZAtomBondSet::CountBonds(const QZBondPred& pred) const { return CountIf(bonds_, pred); }

QZAtomIter* QZAtomBondSet::GetAtoms() const { return ListIter(atoms_); }

QZAtomIter* QZAtomBondSet::GetAtoms(const QZAtomPred& pred) const { return ListIter(atoms_, pred); }

QZBondIter* QZAtomBondSet::GetBonds() const { return ListIter(bonds_); }

QZBondIter* QZAtomBondSet::GetBonds(const QZBondPred& pred) const { return ListIter(bonds_, pred); }

bool QZAtomBondSet::PurgeDeleted() {
  DropDeleted(atoms_);
  DropDeleted(bonds_);
  return true;
}

}  // namespace QZChem
