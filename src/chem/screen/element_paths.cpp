#include "chem/screen/element_paths.h"

#include <cstddef>
#include <memory>
#include <vector>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/screen/internal/atom_flags.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/expressions.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::AtomFlags;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesFlag;
using ScreenDetail::FixesValue;

namespace {

// The bonds of a path: a trailing order without its element is not searched.
std::size_t PathBonds(std::span<const std::int32_t> path) { return path.empty() ? 0 : (path.size() - 1) / 2; }

// One level of a depth-first walk: an atom and the bonds of it still to try.
struct Frame {
  const QZAtomBase* atom;
  std::unique_ptr<QZBondIter> bonds;
};

// Every bond a search tries is a step; a search that has taken its budget stops with the
// answer of its side (true on the molecule side, false on the query side).
struct StepBudget {
  std::uint64_t left;
  bool whenSpent;

  bool Spent() {
    if (left == 0) return true;
    --left;
    return false;
  }
};

// Whether the graph has the path, with hasElement(atom, element) and hasOrder(bond,
// order) saying what its atoms and bonds have. Stops at the first path found.
template <class HasElement, class HasOrder>
bool HasPath(const QZMolBase& graph, std::span<const std::int32_t> path, const HasElement& hasElement,
             const HasOrder& hasOrder, StepBudget budget) {
  if (path.empty()) return false;
  const std::size_t k = PathBonds(path);
  AtomFlags onPath(graph);
  std::vector<Frame> stack;
  stack.reserve(k + 1);
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* start = atoms->Target();
    if (!hasElement(*start, path[0])) continue;
    if (k == 0) return true;
    onPath[*start] = 1;
    stack.push_back({start, std::unique_ptr<QZBondIter>(start->GetBonds())});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (!top.bonds->IsValid()) {
        onPath[*top.atom] = 0;
        stack.pop_back();
        continue;
      }
      if (budget.Spent()) return budget.whenSpent;
      const QZBondBase& bond = *top.bonds->Target();
      top.bonds->Next();
      const std::size_t depth = stack.size() - 1;
      const QZAtomBase* next = bond.GetNbr(top.atom);
      if (next == nullptr || onPath[*next] != 0 || !hasElement(*next, path[2 * depth + 2]) ||
          !hasOrder(bond, path[2 * depth + 1]))
        continue;
      if (depth + 1 == k) return true;
      onPath[*next] = 1;
      stack.push_back({next, std::unique_ptr<QZBondIter>(next->GetBonds())});
    }
  }
  return false;
}

// Whether the graph has the ring inside the atom set, over its ring bonds, with
// hasOrder(bond, order, first) for the bonds (first: the start atom's own bond).
template <class HasElement, class HasOrder>
bool HasRing(const QZMolBase& graph, std::span<const std::int32_t> ring, const QZSystem::QZBitVector& ringAtoms,
             const HasElement& hasElement, const HasOrder& hasOrder, StepBudget budget) {
  const std::size_t k = ring.size() / 2;
  if (k == 0 || graph.NumAtoms() < k) return false;
  // Set: on the walk, or outside the atom set.
  AtomFlags blocked(graph);
  for (std::size_t i = 0; i < blocked.size(); ++i) blocked[i] = ringAtoms.IsBitOn(i) ? 0 : 1;
  const QZBondIsInRing ringBond;
  std::vector<Frame> stack;
  stack.reserve(k);
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase* start = atoms->Target();
    if (blocked[*start] != 0 || !hasElement(*start, ring[0])) continue;
    blocked[*start] = 1;
    stack.push_back({start, std::unique_ptr<QZBondIter>(start->GetBonds(ringBond))});
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (!top.bonds->IsValid()) {
        blocked[*top.atom] = 0;
        stack.pop_back();
        continue;
      }
      if (budget.Spent()) return budget.whenSpent;
      const QZBondBase& bond = *top.bonds->Target();
      top.bonds->Next();
      const std::size_t depth = stack.size() - 1;
      if (!hasOrder(bond, ring[2 * depth + 1], depth == 0)) continue;
      const QZAtomBase* next = bond.GetNbr(top.atom);
      if (next == nullptr) continue;
      if (depth + 1 == k) {
        if (next == start) return true;
        continue;
      }
      if (blocked[*next] != 0 || !hasElement(*next, ring[2 * depth + 2])) continue;
      blocked[*next] = 1;
      stack.push_back({next, std::unique_ptr<QZBondIter>(next->GetBonds(ringBond))});
    }
  }
  return false;
}

bool MolHasElement(const QZAtomBase& atom, std::int32_t element) {
  return static_cast<std::int32_t>(atom.GetAtomicNum()) == element;
}

// The order test of the molecule side: order 0 takes any bond, an aromatic bond stands
// for any order when allowed.
bool MolHasOrder(const QZBondBase& bond, std::int32_t order, bool aromaticAllowed) {
  return order == 0 || static_cast<std::int32_t>(bond.GetOrder()) == order || (aromaticAllowed && bond.IsAromatic());
}

bool QueryHasElement(const QZAtomBase& atom, std::int32_t element) {
  const QZQAtomBase* queryAtom = AsQueryAtom(&atom);
  return queryAtom != nullptr && FixesElement(queryAtom->GetExpr(), element);
}

const QZQBondBase* AsQueryBond(const QZBondBase& bond) {
  return bond.IsOfType(QZSystem::QZTypeId<QZQBondBase>) ? static_cast<const QZQBondBase*>(&bond) : nullptr;
}

// Whether every bond the expression accepts has the order or is aromatic: each
// alternative of an OR fixes the order or the aromatic flag.
bool OnlyOrderOrAromatic(const QZExprBase* expr, int order) {
  std::vector<const QZExprBase*> stack{expr};
  while (!stack.empty()) {
    const QZExprBase* node = stack.back();
    stack.pop_back();
    if (node != nullptr && node->GetKind() == QZExprKind::Or) {
      stack.push_back(static_cast<const QZOrExpr*>(node)->GetLeft());
      stack.push_back(static_cast<const QZOrExpr*>(node)->GetRight());
      continue;
    }
    if (node != nullptr && node->GetKind() == QZExprKind::AromOrBondOrder) {
      const auto& fused = *static_cast<const QZAromOrBondOrderExpr*>(node);
      if (fused.GetOrder() != order || !fused.IsAromatic()) return false;
      continue;
    }
    if (!FixesValue(&QZExprImpliedBondOrder, node, order) && !FixesFlag(&QZExprImpliedAromaticity, node, true))
      return false;
  }
  return true;
}

}  // namespace

bool QZScreenPathAllowsAromatic(std::span<const std::int32_t> pattern, unsigned ringSize) {
  unsigned orders = 0, ones = 0, twos = 0;
  bool anyZero = false;
  for (std::size_t i = 1; i < pattern.size(); i += 2) {
    const std::int32_t order = pattern[i];
    if (order == 3) return false;
    ++orders;
    ones += order == 1 ? 1 : 0;
    twos += order == 2 ? 1 : 0;
    anyZero = anyZero || order == 0;
  }
  if (twos == orders) return false;
  if (orders >= 3 && ones == orders) return false;
  if (anyZero) return true;
  if (ringSize == 5) return ones == twos + 1;
  if (ringSize == 6) return ones == twos;
  return false;
}

bool QZQueryBondHasOrder(const QZQBondBase* bond, int order, bool aromaticAllowance) {
  if (bond == nullptr) return false;
  if (order == 0) return true;
  const QZExprBase* expr = bond->GetExpr();
  int fixed = 0;
  const QZTriState& implied = QZExprImpliedBondOrder(expr, fixed);
  if (!aromaticAllowance) return implied.IsTrue() && fixed == order;
  if (implied.IsFalse()) return false;
  if (implied.IsTrue()) return fixed == order;
  // An OR of the order with other alternatives: they must be aromatic bonds ("-,:"
  // passes, "-,:,=" does not). The aromaticity analysis cannot say so: "-" fixes a
  // non-aromatic bond, so "-,:" fixes no aromatic flag either way.
  return fixed == order && OnlyOrderOrAromatic(expr, order);
}

bool QZScreenHasElementPath(const QZMolBase& mol, std::span<const std::int32_t> path, std::uint64_t budget) {
  const bool aromatic = QZScreenPathAllowsAromatic(path, 0);
  return HasPath(
      mol, path, &MolHasElement,
      [aromatic](const QZBondBase& bond, std::int32_t order) { return MolHasOrder(bond, order, aromatic); },
      StepBudget{budget, true});
}

bool QZScreenQueryHasElementPath(const QZQMolBase& query, std::span<const std::int32_t> path,
                                 std::uint64_t budget) {
  const bool aromatic = QZScreenPathAllowsAromatic(path, 0);
  const auto direct = [&](const QZQMolBase& q) -> std::uint32_t {
    if (PathBonds(path) >= q.NumAtoms()) return 0;
    return HasPath(
        q, path, &QueryHasElement,
        [aromatic](const QZBondBase& bond, std::int32_t order) {
          return QZQueryBondHasOrder(AsQueryBond(bond), order, aromatic);
        },
        StepBudget{budget, false});
  };
  // Counts of 0 and 1: the smallest over the alternatives is their AND.
  return ScreenDetail::CountWithSplit(query, ScreenDetail::Split::OrOnly, direct) != 0;
}

bool QZScreenHasElementRing(const QZMolBase& mol, std::span<const std::int32_t> ring,
                            const QZSystem::QZBitVector& ringAtoms, std::uint64_t budget) {
  const bool aromatic = QZScreenPathAllowsAromatic(ring, 0);
  return HasRing(mol, ring, ringAtoms, &MolHasElement,
                 [aromatic](const QZBondBase& bond, std::int32_t order, bool first) {
                   return MolHasOrder(bond, order, aromatic || first);
                 },
                 StepBudget{budget, true});
}

bool QZScreenQueryHasElementRing(const QZQMolBase& query, std::span<const std::int32_t> ring,
                                 const QZSystem::QZBitVector& ringAtoms, std::uint64_t budget) {
  const bool aromatic = QZScreenPathAllowsAromatic(ring, 0);
  return HasRing(query, ring, ringAtoms, &QueryHasElement,
                 [aromatic](const QZBondBase& bond, std::int32_t order, bool) {
                   return QZQueryBondHasOrder(AsQueryBond(bond), order, aromatic);
                 },
                 StepBudget{budget, false});
}

}  // namespace QZChem
