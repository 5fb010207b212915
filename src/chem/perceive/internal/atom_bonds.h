#pragma once
// An atom's live bonds as a vector (internal to perception): a snapshot that stays
// usable while bonds are deleted or added.

#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
#include "chem/model/bond.h"

namespace QZChem::Perceive {

inline std::vector<QZBondBase*> BondsOf(const QZAtomBase& atom) {
  std::vector<QZBondBase*> out;
  for (const QZNbrLink& link : QZAtomNbrs(atom)) out.push_back(link.bond);
  return out;
}

}  // namespace QZChem::Perceive
