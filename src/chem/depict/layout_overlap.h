#pragma once
// Overlap scoring and repair of the 2D layout of one component.
//
// The score sums a penalty over pairs of atoms of different tree labels (atoms of one
// ring system are never compared) that lie closer than about one bond length. Repair
// re-places the component after each of a fixed repertoire of local changes (flipping
// chain bonds, moving exocyclic neighbours of fused atoms, permuting square arrangements,
// swapping chain slots, flipping pairs of bonds, stretching bonds), keeping a change only
// when it lowers the score, and stops at a score of 0.

#include <cstdint>

#include "chem/depict/layout_records.h"

namespace QZChem {

// The penalty of the current positions; 0 means no overlap. With `work`, adds the
// number of atoms and atom pairs looked at.
std::uint64_t QZScore2DOverlap(const QZ2DLayout& layout, std::uint64_t* work = nullptr);

// Bounds of one repair: the most placements, and the most work (atoms placed plus atom
// pairs scored, summed over the placements). When either is reached the best placement
// so far is kept. Counted, never timed, so the result does not depend on the machine;
// no molecule of the real test sets comes near either.
inline constexpr unsigned kMax2DRepairTries = 20000;
inline constexpr std::uint64_t kMax2DRepairWork = 20000000;

// What one repair spent: placements made, and work as bounded above.
struct QZ2DRepairCount {
  unsigned tries = 0;
  std::uint64_t work = 0;
};

// Places the component from the root and repairs overlaps; the atom records hold the
// final positions on return.
QZ2DRepairCount QZResolve2DOverlaps(QZ2DLayout& layout, unsigned rootIdx, float dx, float dy);

}  // namespace QZChem
