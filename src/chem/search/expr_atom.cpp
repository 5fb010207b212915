/*
 * Holds the atom tests that need ring data or a walk over bonds, plus the bond overload of
 * QZSymClassExpr, which warns and answers False.
 */
#include "chem/search/expr_atom.h"

#include <memory>

#include "chem/model/bond.h"
#include "chem/perceive/rings.h"
#include "chem/search/internal/search_target.h"
#include "system/error_handler.h"

namespace QZChem {

bool QZSizeExpr::Matches(const QZAtomBase& atom) const {
  switch (size_) {
    case -1:
      return atom.IsInRing();
    case 0:
      return !atom.IsInRing();
    default:
      // Runs before the casts below, which would turn a negative size such as -2 into a huge
      // unsigned one.
      if (size_ < 3) return false;
      if (smallest_) return QZAtomSmallestRingSize(atom) == static_cast<unsigned>(size_);
      return QZSearchAtomIsInRingOfSize(atom, static_cast<unsigned>(size_));
  }
}

bool QZRingBondCountExpr::Matches(const QZAtomBase& atom) const {
  if (count_ == 0) return !atom.IsInRing();
  if (count_ < 0) return false;
  const unsigned wanted = static_cast<unsigned>(count_);
  unsigned found = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    // Stops once the count is passed: with 2 wanted, the third ring bond ends the walk.
    if (bonds->Target()->IsInRing() && ++found > wanted) return false;
  }
  return found == wanted;
}

const QZTriState& QZSymClassExpr::IsEquivalent(const QZBondBase*) const {
  QZSystem::QZGlobalErrorHandler.Warning("QZSymClassExpr::IsEquivalent(const QZBondBase*) called");
  return QZTriState::False;
}

}  // namespace QZChem
