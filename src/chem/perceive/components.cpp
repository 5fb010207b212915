#include "chem/perceive/components.h"

#include <memory>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/atom_nbrs.h"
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
  struct Entry {
    const QZAtomBase* atom;
    unsigned idx;
  };
  std::vector<Entry> stack;
  stack.reserve(bound);
  std::unique_ptr<QZAtomIter> atoms(mol.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* start = atoms->Target();
    const unsigned startIdx = start->GetIdx();
    if (startIdx >= bound || parts[startIdx] != 0) continue;
    ++count;
    stack.push_back({start, startIdx});
    while (!stack.empty()) {
      const Entry e = stack.back();
      stack.pop_back();
      if (parts[e.idx] != 0) continue;
      parts[e.idx] = static_cast<Number>(count);
      // A bond without its other end leads nowhere; an index out of range is not ours.
      for (const QZNbrLink& link : QZAtomNbrs(*e.atom))
        if (link.nbr != nullptr && link.nbrIdx < bound && parts[link.nbrIdx] == 0)
          stack.push_back({link.nbr, link.nbrIdx});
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
