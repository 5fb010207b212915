#include "chem/screen/neighbourhoods.h"

#include <memory>
#include <vector>

#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/element_sets.h"
#include "chem/screen/internal/atom_flags.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/expr_walk.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"
#include "system/predicate.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::AtomFlags;

namespace {

// The atoms within r bonds of the atom, itself excluded, in the order reached. `marks`
// (a flag per atom index of the atom's graph, all clear) is left clear.
void Reach(const QZAtomBase& atom, unsigned r, AtomFlags& marks, std::vector<const QZAtomBase*>& out) {
  out.clear();
  if (r == 0) return;
  marks[atom] = 1;
  std::size_t begin = 0;
  out.push_back(&atom);
  for (unsigned step = 0; step < r; ++step) {
    const std::size_t end = out.size();
    for (std::size_t i = begin; i < end; ++i) {
      const std::unique_ptr<QZAtomIter> neighbours(out[i]->GetAtoms());
      for (; neighbours->IsValid(); neighbours->Next()) {
        const QZAtomBase* next = neighbours->Target();
        if (marks[*next] != 0) continue;
        marks[*next] = 1;
        out.push_back(next);
      }
    }
    if (end == out.size()) break;
    begin = end;
  }
  for (const QZAtomBase* reached : out) marks[*reached] = 0;
  out.erase(out.begin());
}

// The atoms of the graph that pass isCentre with at least k atoms passing counts within
// r bonds.
template <class IsCentre, class Counts>
std::uint32_t CountCentres(const QZMolBase& graph, unsigned k, unsigned r, const IsCentre& isCentre,
                           const Counts& counts) {
  AtomFlags marks(graph);
  std::vector<const QZAtomBase*> reached;
  std::uint32_t n = 0;
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    if (!isCentre(atom)) continue;
    Reach(atom, r, marks, reached);
    unsigned found = 0;
    for (const QZAtomBase* near : reached) found += counts(*near) ? 1 : 0;
    if (found >= k) ++n;
  }
  return n;
}

bool IsNonCarbon(const QZAtomBase& atom) { return atom.GetAtomicNum() != 6; }

// Whether every atom the query atom's expression accepts is neither carbon nor (for the
// set test) hydrogen. The halogen analysis answers for a recursive SMARTS when any atom
// of its pattern is a halogen, while only the pattern's first atom stands for the query
// atom ("[$(CCl)]" is a carbon), so it is asked only of expressions without one.
bool FixesNonCarbon(const QZAtomBase& atom) {
  static const QZSystem::QZBitVector nonHC = QZMakeNonHCElementSet();
  const QZQAtomBase* queryAtom = AsQueryAtom(&atom);
  if (queryAtom == nullptr) return false;
  const QZExprBase* expr = queryAtom->GetExpr();
  int element = 0;
  if (QZExprImpliedElement(expr, element).IsTrue()) return element != 6;
  if (!QZExprHasKind(expr, QZExprKind::Recurs) && QZExprImpliesHalogen(expr).IsTrue()) return true;
  return ScreenDetail::ElementsWithin(expr, nonHC);
}

}  // namespace

std::size_t QZScreenNeighbourhood(std::set<const QZAtomBase*>& out, const QZAtomBase& atom, unsigned r,
                                  const QZAtomPred& pred) {
  out.clear();
  const QZMolBase* graph = atom.GetParent();
  if (graph == nullptr) return 0;
  AtomFlags marks(*graph);
  std::vector<const QZAtomBase*> reached;
  Reach(atom, r, marks, reached);
  for (const QZAtomBase* near : reached)
    if (pred(*near)) out.insert(near);
  return out.size();
}

std::uint32_t QZScreenCountNonCarbonWithinRadius(const QZAtomBase& atom, unsigned r) {
  std::set<const QZAtomBase*> near;
  QZScreenNeighbourhood(near, atom, r, QZSystem::QZNot<QZAtomBase>(QZIsCarbon()));
  return static_cast<std::uint32_t>(near.size());
}

std::uint32_t QZScreenQueryCountNonCarbonWithinRadius(const QZQAtomBase& atom, unsigned r) {
  const QZMolBase* graph = atom.GetParent();
  if (graph == nullptr) return 0;
  AtomFlags marks(*graph);
  std::vector<const QZAtomBase*> reached;
  Reach(atom, r, marks, reached);
  std::uint32_t n = 0;
  for (const QZAtomBase* near : reached) n += FixesNonCarbon(*near) ? 1 : 0;
  return n;
}

std::uint32_t QZScreenCountAtomsWithNonCarbonNeighbours(const QZMolBase& mol, unsigned k, unsigned r) {
  return CountCentres(mol, k, r, [](const QZAtomBase&) { return true; }, &IsNonCarbon);
}

std::uint32_t QZScreenQueryCountAtomsWithNonCarbonNeighbours(const QZQMolBase& query, unsigned k, unsigned r) {
  return CountCentres(query, k, r, [](const QZAtomBase&) { return true; }, &FixesNonCarbon);
}

std::uint32_t QZScreenCountElementNearRingAtoms(const QZMolBase& mol, int element, unsigned k, unsigned r) {
  return CountCentres(
      mol, k, r, [element](const QZAtomBase& atom) { return static_cast<int>(atom.GetAtomicNum()) == element; },
      [](const QZAtomBase& atom) { return atom.IsInRing(); });
}

std::uint32_t QZScreenQueryCountElementNearRingAtoms(const QZQMolBase& query, int element, unsigned k,
                                                     unsigned r) {
  return CountCentres(
      query, k, r,
      [element](const QZAtomBase& atom) {
        const QZQAtomBase* queryAtom = AsQueryAtom(&atom);
        return queryAtom != nullptr && ScreenDetail::FixesElement(queryAtom->GetExpr(), element);
      },
      [](const QZAtomBase& atom) { return atom.IsInRing(); });
}

std::size_t QZScreenNeighbourhoodSizeHistogram(std::map<unsigned, int>& histogram, const QZMolBase& target,
                                               unsigned r, const QZAtomPred& pred) {
  histogram.clear();
  AtomFlags marks(target);
  std::vector<const QZAtomBase*> reached;
  const std::unique_ptr<QZAtomIter> atoms(target.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    Reach(*atoms->Target(), r, marks, reached);
    unsigned size = 0;
    for (const QZAtomBase* near : reached) size += pred(*near) ? 1 : 0;
    ++histogram[size];
  }
  return histogram.size();
}

}  // namespace QZChem
