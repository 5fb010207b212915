#pragma once
// Breadth-first walks over a molecule's atoms: the atoms on one side of a bond (to move
// one side of a torsion or inspect a substituent), the underlying walk, and a shortest
// atom path between two atoms.

#include <cstdint>
#include <vector>

#include "chem/model/atom.h"
#include "chem/model/bond.h"

namespace QZChem {

// Walks breadth-first from start over each atom's live bonds, appending every atom
// reached to `out` (start first) in the order reached, and marking it in `visited` (one
// byte per atom index of the molecule; 1 = visited). The start atom is not marked by
// the walk: callers mark it, and any atom that must not be crossed, beforehand. `out`
// must be empty. A maximum depth of 0 means no limit.
//
// A neighbour the predicate accepts is forbidden: with `stop` the walk empties `out`
// and answers false at once; without it the neighbour is neither marked nor collected
// and the answer becomes false. Otherwise the answer is true.
bool QZWalkBreadthFirst(QZAtomBase* start, std::vector<std::uint8_t>& visited, std::vector<QZAtomBase*>& out,
                        const QZAtomPred& forbidden, unsigned maxDepth, bool stop);

// The atoms reachable from b without passing through a, b first, in breadth-first
// order, up to maxDepth bonds from b (0: no limit). The iterator is owned by the
// caller. When a and b lie in one ring the walk goes round it and reaches a's other
// neighbours; a itself is never included. A null b gives an empty iterator.
QZAtomIter* QZCollectAtomsBreadthFirst(QZAtomBase* a, QZAtomBase* b, unsigned maxDepth);

// The atoms of a shortest path from a to b (a first, b last) over bonds the predicate
// rejects; among paths of equal length the one through the neighbour met first wins.
// An empty iterator when either atom is null or b cannot be reached.
QZAtomIter* QZShortestAtomPath(QZAtomBase* a, QZAtomBase* b, const QZBondPred& forbidden);

}  // namespace QZChem
