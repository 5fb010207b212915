/*
 * Measures connected sets of atoms by one flood fill with its own stack, and answers the size of
 * the largest. The molecule functions steer the fill with atom and bond predicates, the query
 * functions with bit masks that they build first from the query's expressions and ring flags. One
 * visited byte per atom index is shared by the walks over a graph, so no atom is counted in two
 * fragments. The largest ring system needs no walk: its atoms come numbered by system, and the
 * most frequent number wins.
 */
#include "chem/screen/fragments.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "chem/model/bond.h"
#include "chem/model/mol.h"
#include "chem/model/predicates.h"
#include "chem/perceive/rings.h"
#include "chem/screen/internal/atom_flags.h"
#include "chem/screen/internal/query_count.h"
#include "chem/search/query_atom.h"
#include "chem/search/query_mol.h"
#include "system/predicate.h"

namespace QZChem {

using ScreenDetail::FixesFlag;
using ScreenDetail::FixesValue;

namespace {

// The most atoms that share one number among 1 .. count, by index.
std::uint32_t LargestPart(std::span<const unsigned> numbers, std::size_t count) {
  // With no parts the range searched below would be empty, and its end iterator would be
  // dereferenced.
  if (count == 0) return 0;
  // Indexed by the number itself, so entry 0 stays unused. Numbers {0, 1, 1, 2} with count 2 give
  // sizes {0, 2, 1} and the answer 2.
  std::vector<std::uint32_t> sizes(count + 1, 0);
  for (const unsigned n : numbers)
    if (n > 0 && n <= count) ++sizes[n];
  return *std::max_element(sizes.begin() + 1, sizes.end());
}

// The fragment of the start atom over the neighbours that accept(neighbour, bond) takes
// and that are not yet marked in `visited`; marks them and answers their number.
template <class Accept>
std::uint32_t WalkFragment(const QZAtomBase& start, std::span<unsigned char> visited, const Accept& accept) {
  std::uint32_t size = 1;
  // The start is counted without asking accept, so callers must test it themselves where it
  // matters.
  visited[start.GetIdx()] = 1;
  std::vector<const QZAtomBase*> stack{&start};
  while (!stack.empty()) {
    const QZAtomBase* atom = stack.back();
    stack.pop_back();
    const std::unique_ptr<QZBondIter> bonds(atom->GetBonds());
    for (; bonds->IsValid(); bonds->Next()) {
      const QZBondBase& bond = *bonds->Target();
      const QZAtomBase* next = bond.GetNbr(atom);
      // A neighbour refused here stays unmarked, since another bond may still lead to it, or it
      // may start a fragment of its own.
      if (next == nullptr || visited[next->GetIdx()] != 0 || !accept(*next, bond)) continue;
      // Marked when pushed, not when popped: in a three-ring both neighbours of the start are
      // pushed at once, and each would otherwise push and count the other again.
      visited[next->GetIdx()] = 1;
      ++size;
      stack.push_back(next);
    }
  }
  return size;
}

// The largest fragment of the graph grown from the atoms that isMember takes.
template <class IsMember, class Accept>
std::uint32_t LargestFragment(const QZMolBase& graph, const IsMember& isMember, const Accept& accept) {
  ScreenDetail::AtomFlags visited(graph);
  std::uint32_t largest = 0;
  const std::unique_ptr<QZAtomIter> atoms(graph.GetAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    const QZAtomBase& atom = *atoms->Target();
    // Only isMember tests the start of a walk, so it must agree with the atom test inside accept;
    // otherwise a fragment would depend on which of its atoms comes first.
    if (visited[atom] == 0 && isMember(atom)) largest = std::max(largest, WalkFragment(atom, visited.span(), accept));
  }
  return largest;
}

}  // namespace

std::uint32_t QZScreenFragmentSize(const QZAtomBase& start, std::span<unsigned char> visited,
                                   const QZAtomPred& atomPred, const QZBondPred& bondPred) {
  return WalkFragment(start, visited, [&](const QZAtomBase& next, const QZBondBase& bond) {
    return atomPred(next) && bondPred(bond);
  });
}

std::uint32_t QZScreenLargestFragment(const QZMolBase& mol, const QZAtomPred& atomPred, const QZBondPred& bondPred) {
  return LargestFragment(
      mol, [&](const QZAtomBase& atom) { return atomPred(atom); },
      [&](const QZAtomBase& next, const QZBondBase& bond) { return atomPred(next) && bondPred(bond); });
}

std::uint32_t QZScreenLargestCarbonFragment(const QZMolBase& mol) {
  return QZScreenLargestFragment(mol, QZIsCarbon(), QZSystem::QZIsTrue<QZBondBase>());
}

std::uint32_t QZScreenLargestCarbonRingFragment(const QZMolBase& mol) {
  // The bond test matters as well as the atom test: the bond between the two rings of biphenyl
  // joins ring carbons but lies in no ring, so the answer is 6 and not 12.
  return QZScreenLargestFragment(mol, QZSystem::QZAnd<QZAtomBase>(QZIsCarbon(), QZAtomIsInRing()), QZBondIsInRing());
}

std::uint32_t QZScreenLargestSaturatedCarbonFragment(const QZMolBase& mol) {
  // Other bond orders cut the fragment but keep their atoms: propene gives 2, its methyl and
  // middle carbon, and the end carbon is a fragment of 1.
  return QZScreenLargestFragment(mol, QZIsCarbon(), QZHasOrder(1));
}

std::uint32_t QZScreenLargestSaturatedFragment(const QZMolBase& mol) {
  return QZScreenLargestFragment(mol, QZSystem::QZIsTrue<QZAtomBase>(), QZHasOrder(1));
}

std::uint32_t QZScreenLargestRingSystem(const QZMolBase& target) {
  std::vector<unsigned> systems(target.GetMaxAtomIdx() + 1u, 0);
  const unsigned count = QZDetermineRingSystems(target, systems.data());
  return LargestPart(systems, count);
}

std::uint32_t QZScreenQueryLargestFragment(const QZQMolBase& query, const QZSystem::QZBitVector& atomMask,
                                           const QZSystem::QZBitVector& bondMask) {
  return LargestFragment(
      query, [&](const QZAtomBase& atom) { return atomMask.IsBitOn(atom.GetIdx()); },
      [&](const QZAtomBase& next, const QZBondBase& bond) {
        return atomMask.IsBitOn(next.GetIdx()) && bondMask.IsBitOn(bond.GetIdx());
      });
}

std::uint32_t QZScreenQueryCarbonAtomMask(const QZQMolBase& query, QZSystem::QZBitVector& atomMask) {
  // Replaces whatever the caller's vector held, so a mask can be reused between queries.
  atomMask = QZSystem::QZBitVector(query.GetMaxAtomIdx());
  std::uint32_t set = 0;
  const std::unique_ptr<QZQAtomIter> atoms(query.GetQAtoms());
  for (; atoms->IsValid(); atoms->Next()) {
    // An atom that may be carbon or nitrogen fixes no element and stays clear, which keeps the
    // query's count a lower bound.
    if (!ScreenDetail::FixesElement(atoms->Target()->GetExpr(), 6)) continue;
    atomMask.SetBitOn(atoms->Target()->GetIdx());
    ++set;
  }
  return set;
}

std::uint32_t QZScreenQuerySingleBondMask(const QZQMolBase& query, QZSystem::QZBitVector& bondMask) {
  bondMask = QZSystem::QZBitVector(query.GetMaxBondIdx());
  // A default bond accepts single or aromatic, and non-aromatic ends leave only single. The bond
  // of CC is therefore set, while that of cc is not.
  const auto nonAromatic = [](const QZAtomBase* atom) {
    const QZQAtomBase* queryAtom = ScreenDetail::AsQueryAtom(atom);
    return queryAtom != nullptr && FixesFlag(&QZExprImpliedAromaticity, queryAtom->GetExpr(), false);
  };
  std::uint32_t set = 0;
  const std::unique_ptr<QZQBondIter> bonds(query.GetQBonds());
  for (; bonds->IsValid(); bonds->Next()) {
    const QZQBondBase& bond = *bonds->Target();
    const QZExprBase* expr = bond.GetExpr();
    const bool single = FixesValue(&QZExprImpliedBondOrder, expr, 1) ||
                        (QZExprIsDefaultBond(expr) && nonAromatic(bond.GetBeginAtom()) &&
                         nonAromatic(bond.GetEndAtom()));
    if (!single) continue;
    bondMask.SetBitOn(bond.GetIdx());
    ++set;
  }
  return set;
}

std::uint32_t QZScreenQueryLargestCarbonFragment(const QZQMolBase& query) {
  QZSystem::QZBitVector carbons;
  if (QZScreenQueryCarbonAtomMask(query, carbons) == 0) return 0;
  QZSystem::QZBitVector bonds(query.GetMaxBondIdx());
  // Any bond may join carbons here, as in the molecule count, so the whole mask is set.
  for (unsigned i = 0; i < query.GetMaxBondIdx(); ++i) bonds.SetBitOn(i);
  return QZScreenQueryLargestFragment(query, carbons, bonds);
}

std::uint32_t QZScreenQueryLargestCarbonRingFragment(const QZQMolBase& query) {
  QZSystem::QZBitVector carbons;
  if (QZScreenQueryCarbonAtomMask(query, carbons) == 0) return 0;
  QZSystem::QZBitVector ringBonds(query.GetMaxBondIdx());
  {
    // Chain carbons must go, because even a lone member counts as a fragment of 1: the query CC
    // would ask for a ring carbon that ethane lacks. If no carbon is left, the walk below has no
    // start and gives 0.
    const std::unique_ptr<QZAtomIter> atoms(query.GetAtoms());
    for (; atoms->IsValid(); atoms->Next())
      if (!atoms->Target()->IsInRing()) carbons.SetBitOff(atoms->Target()->GetIdx());
  }
  const std::unique_ptr<QZBondIter> bonds(query.GetBonds(QZBondIsInRing()));
  for (; bonds->IsValid(); bonds->Next()) ringBonds.SetBitOn(bonds->Target()->GetIdx());
  return QZScreenQueryLargestFragment(query, carbons, ringBonds);
}

std::uint32_t QZScreenQueryLargestSaturatedCarbonFragment(const QZQMolBase& query) {
  QZSystem::QZBitVector carbons, singles;
  // Without a fixed single bond the answer is 0 even when carbons are present. The query C gives 0
  // where methane itself counts 1, which is still a valid lower bound.
  if (QZScreenQueryCarbonAtomMask(query, carbons) == 0 || QZScreenQuerySingleBondMask(query, singles) == 0) return 0;
  return QZScreenQueryLargestFragment(query, carbons, singles);
}

std::uint32_t QZScreenQuerySaturatedFragment(const QZQMolBase& query) {
  QZSystem::QZBitVector singles;
  if (QZScreenQuerySingleBondMask(query, singles) == 0) return 0;
  QZSystem::QZBitVector atoms(query.GetMaxAtomIdx());
  // Every query atom is a member whatever its expression says, since only the bonds have to be
  // fixed for this feature.
  for (unsigned i = 0; i < query.GetMaxAtomIdx(); ++i) atoms.SetBitOn(i);
  return QZScreenQueryLargestFragment(query, atoms, singles);
}

}  // namespace QZChem
