#include "chem/perceive/components.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/mol.h"

namespace QZChem {

namespace {

// Flood fill with an explicit stack: a long chain must not exhaust the call stack.
// An atom may be pushed more than once; it is numbered when first popped.
template <class Number>
unsigned DetermineComponents(const QZMolBase& mol, Number* parts) {
  const unsigned bound = mol.GetMaxAtomIdx();
  for (unsigned i = 0; i < bound; ++i) parts[i] = 0;

  unsigned count = 0;
  std::vector<QZAtomBase*> stack;
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    QZAtomBase* start = atoms->Target();
    const unsigned startIdx = start->GetIdx();
    if (startIdx >= bound || parts[startIdx] != 0) continue;
    ++count;
    stack.push_back(start);
    while (!stack.empty()) {
      QZAtomBase* atom = stack.back();
      stack.pop_back();
      Number& entry = parts[atom->GetIdx()];
      if (entry != 0) continue;
      entry = static_cast<Number>(count);
      std::unique_ptr<QZAtomIter> nbrs(atom->GetAtoms());
      for (; nbrs->IsValid(); nbrs->Next()) {
        QZAtomBase* nbr = nbrs->Target();
        // A bond without its other end leads nowhere; an index out of range is not ours.
        if (nbr == nullptr) continue;
        const unsigned nbrIdx = nbr->GetIdx();
        if (nbrIdx < bound && parts[nbrIdx] == 0) stack.push_back(nbr);
      }
    }
  }
  return count;
}

}  // namespace

unsigned QZDetermineComponents(const QZMolBase& mol, int* parts) {
  return DetermineComponents(mol, parts);
}

unsigned QZDetermineComponents(const QZMolBase& mol, unsigned* parts) {
  return DetermineComponents(mol, parts);
}

}  // namespace QZChem
