#pragma once
// An atom's live bonds as a vector (internal to perception): a snapshot that stays
// usable while bonds are deleted or added.

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"

namespace QZChem::Perceive {

inline std::vector<QZBondBase*> BondsOf(const QZAtomBase& atom) {
  std::vector<QZBondBase*> out;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) out.push_back(bonds->Target());
  return out;
}

}  // namespace QZChem::Perceive
