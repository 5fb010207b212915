/*
 * Compares bonds, branch groups and neighbours by what the ranking state's records hold, and
 * changes none of those records. The numbering walk in write_smiles.cpp asks
 * QZCompareTraversalBonds for its next bond, so an answer depends on the writer states set up to
 * that moment. The visit numbers the walk leaves behind are what QZAtomPrecedesNeighbours reads
 * later, when tetrahedral marks are set.
 */
#include "chem/smiles/smiles_traversal.h"

#include <memory>

#include "chem/model/atom.h"
#include "chem/model/bond.h"
#include "chem/perceive/canon_rank.h"
#include "chem/smiles/smiles_writer_state.h"

namespace QZChem {

namespace {

// 1 when only the first holds, -1 when only the second, else 0.
int OnlyFirst(bool first, bool second) { return first == second ? 0 : (first ? 1 : -1); }

// The positions of the candidate order (up to its first null entry) whose atom is a
// neighbour of the atom.
std::vector<std::uint32_t> AdjacentPositions(const QZSmilesWriter& writer, const QZAtomBase& atom,
                                             std::span<QZAtomBase* const> candidate) {
  std::vector<std::uint32_t> out;
  // Scanning from the front leaves the positions in ascending order, which the pairwise comparison
  // in QZCompareBranchGroups relies on.
  for (std::uint32_t pos = 0; pos < candidate.size() && candidate[pos] != nullptr; ++pos)
    if (writer.adjacency.Contains(atom.GetIdx(), candidate[pos]->GetIdx())) out.push_back(pos);
  return out;
}

}  // namespace

bool QZCompareTraversalBonds(const QZCanonRanking& state, const QZAtomBase& current, const QZBondBase& b1,
                             const QZBondBase& b2) {
  const QZAtomBase* n1 = b1.GetNbr(&current);
  const QZAtomBase* n2 = b2.GetNbr(&current);
  if (n1 == nullptr || n2 == nullptr) return false;
  const QZCanonAtomRecord& r1 = state.AtomRecord(*n1);
  const QZCanonAtomRecord& r2 = state.AtomRecord(*n2);
  // Ring closures must be crossed before branches: a descendant reached through a branch could
  // otherwise close a ring back to this atom with a lower bond visit number than this atom's own
  // closures. The text writes closing digits before opening ones, so the neighbour order derived
  // from visit numbers would then disagree with it.
  if (int c = OnlyFirst(r1.writerState != 0, r2.writerState != 0)) return c > 0;
  const unsigned c1 = QZCanonBondCode(b1);
  const unsigned c2 = QZCanonBondCode(b2);
  if (c1 != c2) return c1 > c2;
  if (int c = OnlyFirst(b1.IsInRing(), b2.IsInRing())) return c > 0;
  if (b1.IsInRing()) {
    const unsigned reached1 = QZCountReachedNeighbours(state, *n1);
    const unsigned reached2 = QZCountReachedNeighbours(state, *n2);
    if (reached1 != reached2) return reached1 > reached2;
  }
  // Equal class positions give false both ways, so a caller that keeps its best bond so far stays
  // with the earlier one.
  return r1.classPosition < r2.classPosition;
}

unsigned QZCountReachedNeighbours(const QZCanonRanking& state, const QZAtomBase& atom) {
  unsigned count = 0;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next())
    if (state.AtomRecord(*nbrs->Target()).writerState == CanonAtomState::Reached) ++count;
  return count;
}

bool QZCompareBranchGroups(const QZSmilesWriter& writer, const QZAtomBase& current,
                           std::span<QZAtomBase* const> candidate, const QZNeighbourGroup& g1,
                           const QZNeighbourGroup& g2) {
  // A group with atoms goes before an empty one, and two empty groups compare as equal, which
  // keeps the order strict.
  if (g1.atoms.empty() || g2.atoms.empty()) return !g1.atoms.empty();
  const QZAtomBase* a1 = g1.atoms.front();
  const QZAtomBase* a2 = g2.atoms.front();
  if (int c = OnlyFirst(a1->IsHydrogen(), a2->IsHydrogen())) return c < 0;
  const QZBondBase* b1 = current.GetBond(a1);
  const QZBondBase* b2 = current.GetBond(a2);
  if (b1 != nullptr && b2 != nullptr) {
    const unsigned c1 = QZCanonBondCode(*b1);
    const unsigned c2 = QZCanonBondCode(*b2);
    if (c1 != c2) return c1 > c2;
    if (int c = OnlyFirst(b1->IsInRing(), b2->IsInRing())) return c > 0;
    if (g1.atoms.size() == 1 && g2.atoms.size() == 1 && b1->IsInRing() && b2->IsInRing()) {
      const std::vector<std::uint32_t> p1 = AdjacentPositions(writer, *a1, candidate);
      const std::vector<std::uint32_t> p2 = AdjacentPositions(writer, *a2, candidate);
      // Positions {4} go before {0, 1} because there are fewer of them; {2, 5} go before {2, 7}
      // because 5 is less than 7. The sizes are equal once the loop starts, so one index serves
      // both lists.
      if (p1.size() != p2.size()) return p1.size() < p2.size();
      for (std::size_t i = 0; i < p1.size(); ++i)
        if (p1[i] != p2[i]) return p1[i] < p2[i];
    }
  }
  return static_cast<std::int32_t>(g1.classPosition) > static_cast<std::int32_t>(g2.classPosition);
}

bool QZAtomPrecedesNeighbours(const QZCanonRanking& state, const QZAtomBase& atom) {
  const std::int32_t own = state.AtomRecord(atom).visitNumber;
  std::unique_ptr<QZAtomIter> nbrs(atom.GetAtoms());
  for (; nbrs->IsValid(); nbrs->Next()) {
    const std::int32_t visit = state.AtomRecord(*nbrs->Target()).visitNumber;
    // Neighbours the walk has not numbered are passed over. With own number 4, neighbours numbered
    // 5 and 0 give true, while one numbered 3 gives false.
    if (visit > 0 && visit < own) return false;
  }
  return true;
}

int QZCompareNeighbourKeys(const void* a, const void* b) {
  const std::int32_t ka = static_cast<const QZNeighbourKey*>(a)->key;
  const std::int32_t kb = static_cast<const QZNeighbourKey*>(b)->key;
  // Two comparisons instead of a subtraction, which could overflow for keys far apart.
  return (ka > kb) - (ka < kb);
}

int QZCompareReactionRoles(const QZCanonRanking&, const QZAtomBase& a, const QZAtomBase& b) {
  return static_cast<int>(QZReactionRoleRank(a.GetRxnRole())) - static_cast<int>(QZReactionRoleRank(b.GetRxnRole()));
}

}  // namespace QZChem
