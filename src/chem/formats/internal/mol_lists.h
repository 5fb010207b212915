#pragma once
// Atoms and bonds as vectors (internal to the formats): snapshots that stay usable while
// the molecule changes.

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"

namespace QZChem::Formats {

template <class Owner>
std::vector<QZAtomBase*> AtomsOf(const Owner& owner) {
  std::vector<QZAtomBase*> out;
  std::unique_ptr<QZAtomIter> atoms(owner.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) out.push_back(atoms->Target());
  return out;
}

template <class Owner>
std::vector<QZBondBase*> BondsOf(const Owner& owner) {
  std::vector<QZBondBase*> out;
  std::unique_ptr<QZBondIter> bonds(owner.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) out.push_back(bonds->Target());
  return out;
}

// Calls f with each bond of the owner in turn, without a snapshot: f may change the bonds
// but must not add or remove any.
template <class Owner, class F>
void ForEachBond(const Owner& owner, F&& f) {
  std::unique_ptr<QZBondIter> bonds(owner.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) f(bonds->Target());
}

}  // namespace QZChem::Formats
