/*
 * Decides two yes-or-no questions about one atom from its bonds, the second looking one bond
 * further out.
 */
#include "chem/perceive/perception_predicates.h"

#include <memory>

namespace QZChem {

bool QZIsInvertibleNitrogen::operator()(const QZAtomBase& atom) const {
  if (atom.GetAtomicNum() != 7 || atom.GetDegree() != 3 || atom.GetValence() != 3 || atom.IsAromatic())
    return false;
  // Ring flags must already be perceived, or a bridgehead nitrogen counts 0 and passes.
  // N-methylpiperidine counts 2 and passes, quinuclidine counts 3 and fails.
  unsigned ringBonds = 0;
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next())
    if (bonds->Target()->IsInRing()) ++ringBonds;
  return ringBonds < 3;
}

bool QZHasAlphaBetaUnsat::operator()(const QZAtomBase& atom) const {
  std::unique_ptr<QZBondIter> bonds(atom.GetBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZBondBase* bond = bonds->Target();
    if (bond->GetOrder() != 1) continue;
    const QZAtomBase* alpha = bond->GetNbr(&atom);
    if (alpha == nullptr) continue;
    std::unique_ptr<QZBondIter> next(alpha->GetBonds());
    for (; next->IsValid(); next->Next()) {
      const QZBondBase* toBeta = next->Target();
      const QZAtomBase* beta = toBeta->GetNbr(alpha);
      // The way back is skipped because an order 1 bond flagged aromatic would otherwise count as
      // its own unsaturation.
      if (beta == &atom) continue;
      if (!includePS_ && beta != nullptr && (beta->GetAtomicNum() == 15 || beta->GetAtomicNum() == 16))
        continue;
      if (toBeta->GetOrder() != 1 || toBeta->IsAromatic()) return true;
    }
  }
  return false;
}

}  // namespace QZChem
