#pragma once
// Rings of one size for the screen features: a process-wide table of ring searches for
// the sizes 3 to 30, the rings of a size in a molecule or in a query graph (every simple
// cycle of n atoms, once per atom set, at most 4096), the aromatic ones among them, and
// marks on the atoms and bonds lying on rings of a size.
//
// The searches need perceived ring flags on the target (the screen preparations set
// them). A carbon grid gets no ring searches from the matcher and so has no rings here.
//
// Aromaticity modes follow the screen type ids: 1 and 3 keep a ring whose atoms are all
// aromatic; 2 also keeps a six-ring of alternating single and double bonds and a six-ring
// with aromatic bonds enough to be read as aromatic.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "chem/model/atom_bond_set.h"
#include "chem/search/sub_search.h"
#include "system/bit_vector.h"
#include "system/iterator.h"

namespace QZChem {

class QZMolBase;
class QZQMolBase;

using QZRingIter = QZSystem::QZIterBase<QZAtomBondSet>;
using QZRingSizePatterns = std::vector<std::unique_ptr<QZSubSearch>>;

// The smallest and largest ring size with a search.
inline constexpr unsigned kQZMinScreenRingSize = 3;
inline constexpr unsigned kQZMaxScreenRingSize = 30;

// The most rings of one size that a search finds.
inline constexpr std::uint32_t kQZRingMatchLimit = 4096;

// The searches for the sizes 3 to 30 in order (size n at n - 3), each limited to 4096
// matches.
QZRingSizePatterns QZMakeRingSizePatterns();
// The shared search for rings of n atoms, built once; null outside 3..30.
const QZSubSearch* QZGetRingSizePattern(unsigned n);

// Every ring of n atoms of the target (a molecule or a query graph): the atoms in ring
// order and the bonds between them, the closing bond last. Empty without a search for n.
std::unique_ptr<QZRingIter> QZScreenRingsOfSize(const QZMolBase& target, unsigned n);
// The rings of n atoms of a molecule that are aromatic in the mode.
std::unique_ptr<QZRingIter> QZScreenAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode);
// The rings of n atoms of a query graph that every match keeps aromatic in the mode.
std::unique_ptr<QZRingIter> QZScreenQueryAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode);

// Each search for the rings of one size in one graph tries at most this many bonds
// (steps); none of the NCI sample set comes near it.
inline constexpr std::uint64_t kQZRingSearchBudget = 1'000'000;

// What a bounded search for the rings of n atoms found: the rings (each atom set once, at
// most the limit it was given), the steps it took and whether it spent its budget before
// it was done.
struct QZRingSearchOutcome {
  std::uint32_t rings = 0;
  std::uint64_t steps = 0;
  bool budgetSpent = false;
};
// The simple cycles of n ring atoms over ring bonds, up to the limit. Ring systems too
// small for n or (for odd n) bipartite are not walked, nor atoms too far to close the ring
// in time. A carbon grid is left to the (skipping) matcher. Nothing without a search for n.
QZRingSearchOutcome QZScreenSearchRingsOfSize(const QZMolBase& target, unsigned n, std::uint32_t limit,
                                              std::uint64_t budget = kQZRingSearchBudget);

// One ring that a search found: its atoms in ring order and the bonds between them, the
// closing bond last.
struct QZScreenRingPath {
  std::vector<QZAtomBase*> atoms;
  std::vector<QZBondBase*> bonds;
};
using QZScreenRingVisit = std::function<void(const QZScreenRingPath&)>;

// Calls visit for each ring of n atoms of the target that QZScreenSearchRingsOfSize finds,
// up to the limit (the ring passed is valid during the call only); what the search found.
QZRingSearchOutcome QZScreenVisitRingsOfSize(const QZMolBase& target, unsigned n, std::uint32_t limit,
                                             const QZScreenRingVisit& visit,
                                             std::uint64_t budget = kQZRingSearchBudget);

// The rings of n atoms (at most 4096 searched) for which keep holds. A search that spends
// its budget counts 4096 on the molecule side (present at every threshold) and 0 on the
// query side.
std::uint32_t QZScreenCountKeptRings(const QZMolBase& target, unsigned n, bool moleculeSide,
                                     const std::function<bool(const QZScreenRingPath&)>& keep,
                                     std::uint64_t budget = kQZRingSearchBudget);

// Whether a ring of a molecule is aromatic in the mode; whether every match keeps a ring of
// a query graph aromatic in the mode.
bool QZScreenIsAromaticRing(const QZScreenRingPath& ring, int mode);
bool QZScreenIsQueryAromaticRing(const QZScreenRingPath& ring, int mode);

// The number of rings of n atoms (at most 4096); 0 without a search when there are fewer
// ring atoms than n. A search that spends its budget counts 4096.
std::uint32_t QZScreenCountRingsOfSize(const QZMolBase& mol, unsigned n, std::uint64_t budget = kQZRingSearchBudget);
// The same for the query graph, where a search that spends its budget counts 0; a query
// of alternative recursive atoms counts the smallest count of its alternatives.
std::uint32_t QZScreenQueryCountRingsOfSize(const QZQMolBase& query, unsigned n,
                                            std::uint64_t budget = kQZRingSearchBudget);
// The number of aromatic rings of n atoms in the mode; a search that spends its budget
// counts as QZScreenCountKeptRings says.
std::uint32_t QZScreenCountAromaticRingsOfSize(const QZMolBase& mol, unsigned n, int mode);
// The same for a query; in mode 3 alternatives of recursive atoms count the smallest.
std::uint32_t QZScreenQueryCountAromaticRingsOfSize(const QZQMolBase& query, unsigned n, int mode);

// Marks (by index) every atom on a ring of n atoms and the bonds of one such ring found
// from each unmarked ring atom; true when an atom was marked.
bool QZScreenFindRingsOfSize(const QZMolBase& target, unsigned n, QZSystem::QZBitVector& atomBits,
                             QZSystem::QZBitVector& bondBits);
// The atom marks of QZScreenFindRingsOfSize alone.
bool QZScreenHasRingOfSize(const QZMolBase& target, unsigned n, QZSystem::QZBitVector& atomBits);

// Whether the molecule has a ring of one of the sizes. atomParts holds a part number per
// atom index (1..partCount for ring atoms, 0 otherwise, as QZDetermineRingSystems numbers
// them); sizes larger than the largest part are not searched, nor odd sizes when the ring
// bonds of a ring system form a bipartite graph (all its cycles are even). A search that
// spends its budget answers true on the molecule side and counts as no ring otherwise.
bool QZScreenHasRingOfSizes(const QZMolBase& mol, unsigned partCount, std::span<const unsigned> atomParts,
                            std::span<const unsigned> sizes, bool moleculeSide,
                            std::uint64_t budget = kQZRingSearchBudget);

}  // namespace QZChem
