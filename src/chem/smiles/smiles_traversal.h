#pragma once
// The SMILES writer's ordering rules: which bond its depth-first walk crosses next, in
// which order its search for a stereo-stable order tries groups of equivalent
// neighbours, and how neighbours are listed for tetrahedral marks and reaction parts.
// They read canonical ranks and traversal numbers from the ranking state's records, so
// the text depends on ranks, not on the input order.

#include <cstdint>
#include <span>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZCanonRanking;
struct QZSmilesWriter;

// Neighbours of the current atom that the writer's search treats as equivalent: their
// class position and the atoms.
struct QZNeighbourGroup {
  std::uint32_t classPosition = 0;
  std::vector<QZAtomBase*> atoms;
};

// A neighbour of a stereo atom with its sort key (where it appears in the text).
struct QZNeighbourKey {
  QZAtomBase* atom;
  std::int32_t key;
};

// Whether the walk from the current atom crosses b1 before b2: bonds to atoms already
// reached first (ring closures), then the higher bond code (QZCanonBondCode), then ring
// bonds, among ring bonds the neighbour with more reached neighbours, then the
// neighbour of lower class position.
bool QZCompareTraversalBonds(const QZCanonRanking& state, const QZAtomBase& current, const QZBondBase& b1,
                             const QZBondBase& b2);
// The atom's neighbours that the traversal has reached but not written.
unsigned QZCountReachedNeighbours(const QZCanonRanking& state, const QZAtomBase& atom);
// Whether group g1 goes before g2 at the current atom (a strict order): hydrogens last,
// then the higher bond code, then ring bonds; for two single-atom groups on ring bonds
// the atom with fewer, then earlier, neighbours in the candidate order (up to its first
// null entry) first; then the greater class position first.
bool QZCompareBranchGroups(const QZSmilesWriter& writer, const QZAtomBase& current,
                           std::span<QZAtomBase* const> candidate, const QZNeighbourGroup& g1,
                           const QZNeighbourGroup& g2);
// False when some neighbour was visited before the atom (visit number above 0 and below
// the atom's); true otherwise.
bool QZAtomPrecedesNeighbours(const QZCanonRanking& state, const QZAtomBase& atom);
// QZStableSort comparison of QZNeighbourKey by key, ascending.
int QZCompareNeighbourKeys(const void* a, const void* b);
// The reaction-role rank of a minus that of b (QZReactionRoleRank).
int QZCompareReactionRoles(const QZCanonRanking& state, const QZAtomBase& a, const QZAtomBase& b);

}  // namespace QZChem
