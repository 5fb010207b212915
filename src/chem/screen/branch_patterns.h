#pragma once
// Branch patterns for the screen features: a centre atom of one element with at least
// three heavy neighbours that carries a list of substituents, each its own neighbour of
// a given element joined by a bond of a given order. The branch list holds pairs (bond
// order, element), 0 meaning any order; with the ring-only flag every substituent must be
// a ring atom. The query twins answer true only when the query's own atoms and bonds fix
// the pattern. Molecules and queries come prepared as screen_setter.h says.

#include <cstdint>
#include <span>

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZQAtomBase;
class QZQMolBase;

// Places the branches of one kind around the centre: those with an order when withOrder
// holds, those of order 0 otherwise. Each takes the first neighbour, in the centre's
// order, of its element that is not yet used (and a ring atom under ringOnly), whose bond
// has exactly the order (aromatic bonds get no allowance), and marks it used in `used`
// (a flag per atom index). False when a branch finds no neighbour. Placing the ordered
// branches first keeps an any-order branch off a neighbour an ordered one needs.
bool QZScreenMatchBranch(const QZAtomBase& centre, std::span<const std::int32_t> branches, bool ringOnly,
                         std::span<unsigned char> used, bool withOrder);
// The same over query neighbours whose expressions fix the element, and query bonds
// whose expressions fix the order.
bool QZScreenQueryMatchBranch(const QZQAtomBase& centre, std::span<const std::int32_t> branches, bool ringOnly,
                              std::span<unsigned char> used, bool withOrder);

// Whether some atom of the centre element with at least three heavy neighbours carries
// every branch.
bool QZScreenHasBranchPattern(const QZMolBase& mol, int centreElement, std::span<const std::int32_t> branches,
                              bool ringOnly);
// The query twin over query atoms fixed to the centre element (ring atoms under
// ringOnly); a one-atom query that is an OR of recursive SMARTS has the pattern when
// every alternative has it.
bool QZScreenQueryHasBranchPattern(const QZQMolBase& query, int centreElement,
                                   std::span<const std::int32_t> branches, bool ringOnly);

}  // namespace QZChem
