#pragma once
// How the rings of one size are substituted, for the screen features: pairs of branch
// atoms (ring atoms with a heavy degree other than 2: substituted and fusion atoms) at a
// bonds apart (1, 2 or 3: ortho, meta, para) inside one ring-size-N system, whether such a
// pair carries hetero atoms or a pair of elements, and whether a ring atom of one element
// has a branch atom a bonds away carrying another.
//
// A ring-size-N system is a maximal set of atoms on rings of exactly N atoms (as
// QZScreenFindRingsOfSize marks them) joined by the marked bonds. The numbering comes
// first; every counter takes it with the number of systems it returned and answers 0 or
// false at once when that is 0.
//
// Distances differ between the twins so that a query never claims a pair its matches
// lack. On a query graph two atoms are a bonds apart when the shortest path over the
// system's bonds has a + 1 atoms, or, for a = 3 on six- and seven-ring systems, when the
// shortest path sharing no bond with a shorter one has. On a molecule any simple path of
// a + 1 atoms over the system's bonds will do: a molecule with an extra bond across a
// system still has every path its query has. On single rings the two agree.
//
// A substituent on a single-ring system is a neighbour outside the system; in a larger
// system the neighbours inside it count too (a fusion atom's ring neighbours).

#include <cstdint>
#include <vector>

#include "chem/model/atom.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// Part numbers by atom (bond) index: 0 outside every system, 1..count for the systems.
using QZScreenRingParts = std::vector<std::uint32_t>;

// Numbers the ring-size-n systems of the target (molecule or query graph) and returns how
// many there are. A ring bond between two atoms of one system belongs to it even when it
// lies on no ring of n atoms. bondParts is left as it was when there is no system.
std::uint32_t QZScreenNumberRingSizeSystems(const QZMolBase& target, unsigned n, QZScreenRingParts& atomParts,
                                            QZScreenRingParts& bondParts);

// Whether the shortest path from x to y over bonds the predicate does not exclude has d
// atoms; for d >= 4 and n >= 6, also when a shorter one does and the shortest path that
// avoids its bonds has d atoms.
bool QZScreenHasRingPathOfLength(QZAtomBase* x, QZAtomBase* y, const QZBondPred& excluded, unsigned n, unsigned d);

// Pairs of branch atoms a bonds apart in the systems of n atoms, summed over the systems.
std::uint32_t QZScreenCountRingBranchPairs(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                                           const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts);
bool QZScreenHasRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                               const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts);
std::uint32_t QZScreenQueryCountRingBranchPairs(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                                const QZScreenRingParts& atomParts,
                                                const QZScreenRingParts& bondParts);
bool QZScreenQueryHasRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                    const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts);

// A branch pair a bonds apart whose atoms both carry a hetero substituent (neither
// carbon nor hydrogen; on a query, one allowing only such elements).
bool QZScreenHasHeteroRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, std::uint32_t count,
                                     const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts);
bool QZScreenQueryHasHeteroRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, std::uint32_t count,
                                          const QZScreenRingParts& atomParts, const QZScreenRingParts& bondParts);

// A branch pair a bonds apart carrying substituents of the elements z1 and z2, either way
// round (on a query, substituents fixing them). A carbon grid has none.
bool QZScreenHasElementRingBranchPair(const QZMolBase& mol, unsigned a, unsigned n, int z1, int z2,
                                      std::uint32_t count, const QZScreenRingParts& atomParts,
                                      const QZScreenRingParts& bondParts);
bool QZScreenQueryHasElementRingBranchPair(const QZQMolBase& query, unsigned a, unsigned n, int z1, int z2,
                                           std::uint32_t count, const QZScreenRingParts& atomParts,
                                           const QZScreenRingParts& bondParts);

// A system atom of element z a bonds from a branch atom with a substituent of element e
// (on a query, atoms fixing them).
bool QZScreenHasRingElementWithBranch(const QZMolBase& mol, unsigned a, unsigned n, int z, int e,
                                      std::uint32_t count, const QZScreenRingParts& atomParts,
                                      const QZScreenRingParts& bondParts);
bool QZScreenQueryHasRingElementWithBranch(const QZQMolBase& query, unsigned a, unsigned n, int z, int e,
                                           std::uint32_t count, const QZScreenRingParts& atomParts,
                                           const QZScreenRingParts& bondParts);

}  // namespace QZChem
