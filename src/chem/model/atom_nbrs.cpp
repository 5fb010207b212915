/*
 * Lists an atom's non-null bonds first, then takes the range pointers, since growth can move the
 * array.
 */
#include "chem/model/atom_nbrs.h"

#include <memory>

namespace QZChem {

void QZAtomNbrs::ListBonds() {
  std::unique_ptr<QZBondIter> bonds(atom_->GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (QZBondBase* bond = bonds->Target(); bond != nullptr) listed_.push_back(bond);
  first_ = listed_.data();
  last_ = first_ + listed_.size();
}

}  // namespace QZChem
