/*
 * Each count comes from building the molecule's predicate-filtered iterator and handing it to one
 * shared counter, so no tally is kept between calls.
 */
#include "chem/perceive/counting.h"

#include "system/iterator.h"

namespace QZChem {

unsigned QZCountAtoms(const QZMolBase& mol, const QZAtomPred& pred) {
  return QZSystem::QZCountIter(mol.GetAtoms(pred));
}

unsigned QZCountBonds(const QZMolBase& mol, const QZBondPred& pred) {
  return QZSystem::QZCountIter(mol.GetBonds(pred));
}

unsigned QZCountGroups(const QZMolBase& mol, const QZGroupPred& pred) {
  return QZSystem::QZCountIter(mol.GetGroups(pred));
}

}  // namespace QZChem
