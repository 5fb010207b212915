/*
 * Looks for a centre atom whose neighbours can carry a list of branches. HasBranchPattern walks
 * the candidate centres and calls the matcher twice for each, first for branches with a bond order
 * and then for those of any order. Both passes share one array of used flags, so no neighbour
 * serves two branches. Molecules and queries run through the same templates and differ in the
 * tests for centre and neighbour.
 */
#include "chem/screen/branch_patterns.h"

#include <cstddef>
#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/screen/internal/atom_flags.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"

namespace QZChem {

using ScreenDetail::AsQueryAtom;
using ScreenDetail::FixesElement;
using ScreenDetail::FixesValue;

namespace {

// The placement shared by both sides: fits(neighbour, bond, order, element) says whether
// a neighbour and its bond to the centre can carry a branch.
template <class Fits>
bool MatchBranch(const QZAtomBase& centre, std::span<const std::int32_t> branches, bool ringOnly,
                 std::span<unsigned char> used, bool withOrder, const Fits& fits) {
  // The bound i + 1 drops a trailing order that has no element.
  for (std::size_t i = 0; i + 1 < branches.size(); i += 2) {
    const std::int32_t order = branches[i];
    const std::int32_t element = branches[i + 1];
    // Branches of the other kind belong to the other pass and are skipped, not failed. A pass with
    // no branch of its kind therefore returns true.
    if ((order != 0) != withOrder) continue;
    bool placed = false;
    const std::unique_ptr<QZBondIter> bonds(centre.GetBonds());
    for (; bonds->IsValid() && !placed; bonds->Next()) {
      const QZBondBase& bond = *bonds->Target();
      const QZAtomBase* neighbour = bond.GetNbr(&centre);
      // A neighbour whose index lies beyond the flags is passed over, so the array must cover the
      // graph's atom indices for every neighbour to be considered.
      if (neighbour == nullptr || neighbour->GetIdx() >= used.size() || used[neighbour->GetIdx()] != 0) continue;
      if (ringOnly && !neighbour->IsInRing()) continue;
      if (!fits(*neighbour, bond, order, element)) continue;
      used[neighbour->GetIdx()] = 1;
      placed = true;
    }
    // Marks set for earlier branches stay in place on failure; clearing them is left to the
    // caller.
    if (!placed) return false;
  }
  return true;
}

// A molecule neighbour has one element and one bond order, so the candidates for an ordered branch
// are interchangeable. That is why taking the first fit needs no backtracking within a pass.
bool MolFits(const QZAtomBase& neighbour, const QZBondBase& bond, std::int32_t order, std::int32_t element) {
  return static_cast<std::int32_t>(neighbour.GetAtomicNum()) == element &&
         (order == 0 || static_cast<std::int32_t>(bond.GetOrder()) == order);
}

bool QueryFits(const QZAtomBase& neighbour, const QZBondBase& bond, std::int32_t order, std::int32_t element) {
  const QZQAtomBase* atom = AsQueryAtom(&neighbour);
  // The expression must pin the element down; one that merely allows it among others does not fit.
  if (atom == nullptr || !FixesElement(atom->GetExpr(), element)) return false;
  if (order == 0) return true;
  // The type check comes before the cast, and a bond that is not a query bond fits order 0 alone.
  return bond.IsOfType(QZSystem::QZTypeId<QZQBondBase>) &&
         FixesValue(&QZExprImpliedBondOrder, static_cast<const QZQBondBase&>(bond).GetExpr(), order);
}

// Whether some centre of the graph that passes isCentre carries the branches: the
// ordered ones first, then those of any order, with one set of used flags.
template <class IsCentre, class Match>
bool HasBranchPattern(const QZMolBase& graph, const IsCentre& isCentre, const Match& match) {
  ScreenDetail::AtomFlags used(graph);
  const std::span<unsigned char> flags = used.span();
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& centre = *atoms->Target();
    // A centre needs three heavy neighbours even when the list has fewer branches.
    if (!isCentre(centre) || centre.GetHvyDegree() < 3) continue;
    // The order of the two calls matters. For branches {0, 8, 2, 8} on a centre with one
    // double-bonded and one single-bonded oxygen, the first pass takes the double-bonded one and
    // the second the other. Reversed, the any-order branch could take the double-bonded oxygen and
    // the match would fail.
    if (match(centre, flags, true) && match(centre, flags, false)) return true;
    // Only the centre's neighbours can have been marked.
    const std::unique_ptr<QZAtomIter> neighbours(centre.GetAtoms());
    // Reset after a failed match, since a neighbour of this centre may also be next to a later
    // one. This costs the centre's degree instead of a sweep over the whole graph.
    for (; neighbours->IsValid(); neighbours->Next()) used[*neighbours->Target()] = 0;
  }
  return false;
}

}  // namespace

bool QZScreenMatchBranch(const QZAtomBase& centre, std::span<const std::int32_t> branches, bool ringOnly,
                         std::span<unsigned char> used, bool withOrder) {
  return MatchBranch(centre, branches, ringOnly, used, withOrder, &MolFits);
}

bool QZScreenQueryMatchBranch(const QZQAtomBase& centre, std::span<const std::int32_t> branches, bool ringOnly,
                              std::span<unsigned char> used, bool withOrder) {
  return MatchBranch(centre, branches, ringOnly, used, withOrder, &QueryFits);
}

bool QZScreenHasBranchPattern(const QZMolBase& mol, int centreElement, std::span<const std::int32_t> branches,
                              bool ringOnly) {
  return HasBranchPattern(
      mol, [centreElement](const QZAtomBase& atom) { return static_cast<int>(atom.GetAtomicNum()) == centreElement; },
      [&](const QZAtomBase& centre, std::span<unsigned char> used, bool withOrder) {
        return QZScreenMatchBranch(centre, branches, ringOnly, used, withOrder);
      });
}

bool QZScreenQueryHasBranchPattern(const QZQMolBase& query, int centreElement,
                                   std::span<const std::int32_t> branches, bool ringOnly) {
  // Returns a number instead of a bool because CountWithSplit works on counts.
  const auto direct = [&](const QZQMolBase& q) -> std::uint32_t {
    return HasBranchPattern(
        q,
        [&](const QZAtomBase& atom) {
          const QZQAtomBase* queryAtom = AsQueryAtom(&atom);
          // Under ringOnly the query centre itself must be a ring atom, while the molecule side
          // puts the ring test on the branches alone.
          return queryAtom != nullptr && (!ringOnly || atom.IsInRing()) &&
                 FixesElement(queryAtom->GetExpr(), centreElement);
        },
        [&](const QZAtomBase& centre, std::span<unsigned char> used, bool withOrder) {
          // The matcher runs just for atoms that passed the centre test, which has already turned
          // away a null query atom.
          return QZScreenQueryMatchBranch(*AsQueryAtom(&centre), branches, ringOnly, used, withOrder);
        });
  };
  // Counts of 0 and 1: the smallest over the alternatives is their AND.
  return ScreenDetail::CountWithSplit(query, ScreenDetail::Split::OrOnly, direct) != 0;
}

}  // namespace QZChem
