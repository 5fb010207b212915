#pragma once
// Walks over a molecule's live atoms and bonds in molecule order, for the inner loops of
// reading and perception. A graph molecule's lists are read in its store and the visitor
// gets its atoms and bonds as the final graph classes, so calls on them need no virtual
// dispatch; other molecules are walked through their iterators and the visitor gets
// QZAtomBase* and QZBondBase*. The visitor, a generic lambda, is one body for both.
//
// The visitor answers whether to go on; the walk answers false when it was stopped. It
// may change the elements, but must not add or delete atoms or bonds.

#include <memory>
#include <type_traits>

#include "chem/model/graph_mol.h"

namespace QZChem {

// The store of a graph molecule; null for a molecule of another class.
inline const QZGraphStore* QZGraphStoreOf(const QZMolBase& mol) {
  return mol.GetTypeId() == QZGraphMolecule::TypeId() ? &static_cast<const QZGraphMolecule&>(mol).GetStore()
                                                        : nullptr;
}

// The bond class of an atom class as the walks give them: a graph atom's bonds are the
// bonds its store made.
template <class Atom>
using QZBondOf = std::conditional_t<std::is_same_v<std::remove_const_t<Atom>, QZGraphAtom>, QZGraphBond, QZBondBase>;
// The atom class of a bond class, the same way.
template <class Bond>
using QZAtomOf = std::conditional_t<std::is_same_v<std::remove_const_t<Bond>, QZGraphBond>, QZGraphAtom, QZAtomBase>;

// A bond's end indices (QZBondBase::kInvalidIdx for an end not set), for a graph bond read
// in its record.
inline unsigned QZBeginIdx(const QZBondBase& bond) { return bond.GetBeginIdx(); }
inline unsigned QZEndIdx(const QZBondBase& bond) { return bond.GetEndIdx(); }
inline unsigned QZBeginIdx(const QZGraphBond& bond) {
  const QZAtomBase* begin = bond.GetRecord().begin;
  return begin != nullptr ? static_cast<const QZGraphAtom*>(begin)->GetRecord().index : QZBondBase::kInvalidIdx;
}
inline unsigned QZEndIdx(const QZGraphBond& bond) {
  const QZAtomBase* end = bond.GetRecord().end;
  return end != nullptr ? static_cast<const QZGraphAtom*>(end)->GetRecord().index : QZBondBase::kInvalidIdx;
}

template <class Visit>
bool QZForEachAtom(const QZMolBase& mol, Visit&& visit) {
  if (const QZGraphStore* store = QZGraphStoreOf(mol)) {
    const bool filter = store->MarkedAtomCount() != 0;
    for (QZAtomBase* atom : store->AtomList()) {
      QZGraphAtom* graphAtom = static_cast<QZGraphAtom*>(atom);
      if (filter && graphAtom->IsDeleted()) continue;
      if (!visit(graphAtom)) return false;
    }
    return true;
  }
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next())
    if (!visit(atoms->Target())) return false;
  return true;
}

template <class Visit>
bool QZForEachBond(const QZMolBase& mol, Visit&& visit) {
  if (const QZGraphStore* store = QZGraphStoreOf(mol)) {
    const bool filter = store->MarkedBondCount() != 0;
    for (QZBondBase* bond : store->BondList()) {
      QZGraphBond* graphBond = static_cast<QZGraphBond*>(bond);
      if (filter && graphBond->IsDeleted()) continue;
      if (!visit(graphBond)) return false;
    }
    return true;
  }
  std::unique_ptr<QZBondIter> bonds(mol.GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (!visit(bonds->Target())) return false;
  return true;
}

}  // namespace QZChem
