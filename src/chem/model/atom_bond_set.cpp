/*
 * Keeps a set's atoms and bonds in two insertion-ordered lists, each with a hash index that is
 * filled only while its list is long. Single additions go through AddAtom or AddBond, which screen
 * the element against the set's molecule and current members before it is appended. Assignment and
 * null-map copies take the lists over whole, without that screening. Elements marked deleted after
 * they were added stay listed until PurgeDeleted, so the molecule has to be derived from a live
 * member.
 */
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

// Stops at the first live entry, so it is a single step unless the list opens with null or deleted
// ones.
template <class Elem>
QZMolBase* FirstParent(const std::vector<Elem*>& elements) {
  for (const Elem* e : elements)
    if (e != nullptr && !e->IsDeleted()) return e->GetParent();
  return nullptr;
}

template <class Elem>
QZSystem::QZIterBase<Elem>* ListIter(const std::vector<Elem*>& elements) {
  // This iterator is tied to no list, so it does not see elements added to the set later.
  if (elements.empty()) return new QZSystem::QZEmptyIter<Elem>;
  return new QZSystem::QZVectorPtrIter<Elem>(&elements);
}

template <class Elem>
QZSystem::QZIterBase<Elem>* ListIter(const std::vector<Elem*>& elements,
                                     const QZSystem::QZUnaryPredicate<Elem>& pred) {
  if (elements.empty()) return new QZSystem::QZEmptyIter<Elem>;
  return new QZSystem::QZPredVectorPtrIter<QZSystem::QZUnaryPredicate<Elem>>(pred, &elements);
}

// Entries marked deleted are still offered to the predicate and count when it accepts them; only
// nulls are passed over.
template <class Elem>
unsigned CountIf(const std::vector<Elem*>& elements, const QZSystem::QZUnaryPredicate<Elem>& pred) {
  unsigned count = 0;
  for (const Elem* e : elements)
    if (e != nullptr && pred(*e)) ++count;
  return count;
}

}  // namespace

template <class Elem>
bool QZAtomBondSet::Members<Elem>::Contains(const Elem* e) const {
  // Must use the same threshold as Append and Erase: at 16 entries or fewer the index is empty and
  // would deny every member.
  if (list.size() > kIndexedSize) return index.contains(e);
  return std::find(list.begin(), list.end(), e) != list.end();
}

// Does not test for duplicates; callers ask Contains first.
template <class Elem>
void QZAtomBondSet::Members<Elem>::Append(Elem* e) {
  list.push_back(e);
  // The 17th entry puts the whole list into the index, the 18th and later ones only themselves.
  if (list.size() > kIndexedSize + 1) {
    index.insert(e);
  } else if (list.size() == kIndexedSize + 1) {
    index.insert(list.begin(), list.end());
  }
}

template <class Elem>
bool QZAtomBondSet::Members<Elem>::Erase(const Elem* e) {
  // The scan is needed even with an index, because the index does not know the position in the
  // list.
  const auto at = std::find(list.begin(), list.end(), e);
  if (at == list.end()) return false;
  list.erase(at);
  // Going from 18 to 17 entries drops one pointer from the index; going from 17 to 16 empties it.
  // Pointers left behind could name elements removed while the list was short, and Contains would
  // report them once it grew again.
  if (list.size() > kIndexedSize) {
    index.erase(e);
  } else {
    index.clear();
  }
  return true;
}

template <class Elem>
void QZAtomBondSet::Members<Elem>::Clear() {
  list.clear();
  index.clear();
}

template <class Elem>
void QZAtomBondSet::Members<Elem>::DropDeleted() {
  // Reads the mark from the elements themselves, so they must still exist when this runs.
  const auto dropped = std::erase_if(list, [](const Elem* e) { return e == nullptr || e->IsDeleted(); });
  if (dropped == 0) return;
  // Rebuilt from the survivors: 20 entries less 3 refill the index with 17, while 20 less 5 leave
  // 15 and an empty index.
  index.clear();
  if (list.size() > kIndexedSize) index.insert(list.begin(), list.end());
}

QZAtomBondSet::QZAtomBondSet(QZAtomIter* atoms, QZBondIter* bonds) {
  // Owned before the walks start, so both iterators are deleted even if an addition throws.
  const std::unique_ptr<QZAtomIter> ownedAtoms(atoms);
  const std::unique_ptr<QZBondIter> ownedBonds(bonds);
  if (atoms != nullptr)
    for (atoms->ToFirst(); atoms->IsValid(); atoms->Next()) AddAtom(atoms->Target());
  // Atoms went in first, so once one was accepted, bonds of another molecule are refused here.
  if (bonds != nullptr)
    for (bonds->ToFirst(); bonds->IsValid(); bonds->Next()) AddBond(bonds->Target());
}

QZAtomBondSet::QZAtomBondSet(const QZAtomBondSet& other, QZAtomBase* const* atomMap,
                             QZBondBase* const* bondMap)
    : QZSystem::QZRoleSet(other) {
  if (atomMap == nullptr) {
    atoms_ = other.atoms_;
  } else {
    // A null map entry is refused by AddAtom, so its member is left out of the copy; two members
    // mapped to one atom become one.
    for (const QZAtomBase* atom : other.atoms_.list) AddAtom(atomMap[atom->GetIdx()]);
  }
  if (bondMap == nullptr) {
    bonds_ = other.bonds_;
  } else {
    for (const QZBondBase* bond : other.bonds_.list) AddBond(bondMap[bond->GetIdx()]);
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
  // Both calls are virtual, so a derived class that overrides one of them also takes part here.
  ClearAtoms();
  ClearBonds();
}

void QZAtomBondSet::ClearAtoms() { atoms_.Clear(); }

void QZAtomBondSet::ClearBonds() { bonds_.Clear(); }

QZMolBase* QZAtomBondSet::GetParent() const {
  if (!atoms_.list.empty()) return FirstParent(atoms_.list);
  return FirstParent(bonds_.list);
}

bool QZAtomBondSet::AddAtom(QZAtomBase* atom) {
  if (atom == nullptr || atom->IsDeleted()) return false;
  // The first atom accepted into an empty set settles the molecule for later additions, bonds
  // included.
  if (const QZMolBase* parent = GetParent(); parent != nullptr && atom->GetParent() != parent) return false;
  if (atoms_.Contains(atom)) return false;
  atoms_.Append(atom);
  return true;
}

bool QZAtomBondSet::AddBond(QZBondBase* bond) {
  if (bond == nullptr || bond->IsDeleted()) return false;
  if (const QZMolBase* parent = GetParent(); parent != nullptr && bond->GetParent() != parent) return false;
  if (bonds_.Contains(bond)) return false;
  bonds_.Append(bond);
  return true;
}

bool QZAtomBondSet::AddAtoms(const std::vector<QZAtomBase*>& atoms) {
  bool added = false;
  // The |= calls AddAtom for each atom, even after one has been added.
  for (QZAtomBase* atom : atoms) added |= AddAtom(atom);
  return added;
}

bool QZAtomBondSet::AddBonds(const std::vector<QZBondBase*>& bonds) {
  bool added = false;
  for (QZBondBase* bond : bonds) added |= AddBond(bond);
  return added;
}

bool QZAtomBondSet::RemoveAtom(const QZAtomBase* atom) {
  if (atom == nullptr || atoms_.list.empty() || atom->GetParent() != GetParent()) return false;
  return atoms_.Erase(atom);
}

bool QZAtomBondSet::RemoveBond(const QZBondBase* bond) {
  if (bond == nullptr || bonds_.list.empty() || bond->GetParent() != GetParent()) return false;
  return bonds_.Erase(bond);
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
    // The copy has another address, so the nested call skips this branch and the recursion ends
    // there.
    return Remove(copy);
  }
  bool removed = false;
  for (const QZAtomBase* atom : other.atoms_.list) removed |= RemoveAtom(atom);
  // If the atom pass emptied the atom list, GetParent now answers from the bonds, so these
  // removals can still pass its test.
  for (const QZBondBase* bond : other.bonds_.list) removed |= RemoveBond(bond);
  return removed;
}

// Compares addresses only and does not read the atom.
bool QZAtomBondSet::HasAtom(const QZAtomBase* atom) const { return atoms_.Contains(atom); }

bool QZAtomBondSet::HasBond(const QZBondBase* bond) const { return bonds_.Contains(bond); }

unsigned QZAtomBondSet::CountAtoms(const QZAtomPred& pred) const { return CountIf(atoms_.list, pred); }

unsigned QZAtomBondSet::CountBonds(const QZBondPred& pred) const { return CountIf(bonds_.list, pred); }

QZAtomIter* QZAtomBondSet::GetAtoms() const { return ListIter(atoms_.list); }

QZAtomIter* QZAtomBondSet::GetAtoms(const QZAtomPred& pred) const { return ListIter(atoms_.list, pred); }

QZBondIter* QZAtomBondSet::GetBonds() const { return ListIter(bonds_.list); }

QZBondIter* QZAtomBondSet::GetBonds(const QZBondPred& pred) const { return ListIter(bonds_.list, pred); }

bool QZAtomBondSet::PurgeDeleted() {
  atoms_.DropDeleted();
  bonds_.DropDeleted();
  return true;
}

}  // namespace QZChem
