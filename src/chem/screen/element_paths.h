#pragma once
// Element paths and element rings for the screen features: whether a molecule has a
// simple path of atoms of given elements joined by bonds of given orders, or a cycle of
// ring bonds through atoms of a given set, and the query twins, which answer true only
// when the query's own atoms and bonds fix the feature.
//
// A path is the list e0, o1, e1, o2, e2, ..., ok, ek: atomic numbers, each pair joined by
// a bond of the order between them (0: any order); it has k = (size - 1) / 2 bonds (a
// trailing order is not searched). A ring pattern is e0, o1, e1, ..., e(k-1), ok: k ring atoms in
// ring order, oi the order of the bond from atom i-1 to atom i and ok that of the bond
// closing the ring onto atom 0. The ring atom set holds a bit per atom index, as
// QZScreenHasRingOfSize fills it; an atom outside it is never on the ring.
//
// An aromatic bond may stand for an ordered bond of the pattern when the pattern allows
// it (QZScreenPathAllowsAromatic with ring size 0, as every test here passes). Molecules
// and queries come prepared as screen_setter.h says.
//
// Each search tries at most a budget of bonds (steps). One that spends it answers true on
// the molecule side and false on the query side, so that a screen never loses a match.

#include <cstdint>
#include <span>

#include "system/bit_vector.h"

namespace QZChem {

// The steps one element path or element ring search may take; none of the NCI sample set
// comes near it.
inline constexpr std::uint64_t kQZElementPathBudget = 100'000;

class QZMolBase;
class QZQBondBase;
class QZQMolBase;

// Whether an aromatic bond may stand for a bond of the pattern whatever its order. Over
// the orders of the pattern (its entries at odd positions): false with an order 3, when
// every order is 2 (no order at all included), or with three or more orders all 1; true
// with an order 0; for ring size 5 true when the 1s are one more than the 2s, for ring
// size 6 when they are as many; false otherwise.
bool QZScreenPathAllowsAromatic(std::span<const std::int32_t> pattern, unsigned ringSize);

// Whether every bond the query bond accepts has the order (0: any; null: false). With
// the allowance an OR of the order with aromatic bonds ("-,:"), and nothing else, passes
// too.
bool QZQueryBondHasOrder(const QZQBondBase* bond, int order, bool aromaticAllowance);

// Whether the molecule has the path: a path of no bonds needs one atom of e0.
bool QZScreenHasElementPath(const QZMolBase& mol, std::span<const std::int32_t> path,
                            std::uint64_t budget = kQZElementPathBudget);
// Whether every match of the query has the path: over query atoms fixed to the elements
// and query bonds passing QZQueryBondHasOrder. A one-atom query that is an OR of
// recursive SMARTS has it when every alternative has it.
bool QZScreenQueryHasElementPath(const QZQMolBase& query, std::span<const std::int32_t> path,
                                 std::uint64_t budget = kQZElementPathBudget);

// Whether the molecule has the ring inside the atom set, in either direction, from any of
// its atoms of e0. The first bond from the start atom may be aromatic whatever its
// order; later bonds only under the allowance.
bool QZScreenHasElementRing(const QZMolBase& mol, std::span<const std::int32_t> ring,
                            const QZSystem::QZBitVector& ringAtoms, std::uint64_t budget = kQZElementPathBudget);
// The same over the query's ring bonds, fixed elements and QZQueryBondHasOrder for every
// bond (the first one included); no recursive split.
bool QZScreenQueryHasElementRing(const QZQMolBase& query, std::span<const std::int32_t> ring,
                                 const QZSystem::QZBitVector& ringAtoms,
                                 std::uint64_t budget = kQZElementPathBudget);

}  // namespace QZChem
