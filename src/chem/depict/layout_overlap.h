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

// The penalty of the current positions; 0 means no overlap.
std::uint64_t QZScore2DOverlap(const QZ2DLayout& layout);

// The most placements one repair makes; when it is reached the best placement so far
// is kept. Counted, never timed, so the result does not depend on the machine.
inline constexpr unsigned kMax2DRepairTries = 20000;

// Places the component from the root and repairs overlaps; the atom records hold the
// final positions on return. Answers the number of placements made.
unsigned QZResolve2DOverlaps(QZ2DLayout& layout, unsigned rootIdx, float dx, float dy);

}  // namespace QZChem
