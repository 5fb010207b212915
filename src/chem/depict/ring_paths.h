#pragma once
// Ring paths and ring polygons for the macrocycle layout.
//
// Positions live in a coordinate map from atom index to (x, y), in bond-length units,
// ordered by atom index; an atom is placed when the map has it. The ring-size tests are
// those of chem/perceive/rings.h, so ring flags must be perceived.

#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <vector>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

struct QZ2DPoint {
  float x = 0.0f;
  float y = 0.0f;
};
using QZ2DCoordMap = std::map<unsigned, QZ2DPoint>;

// The smallest i from 9 up to the atom count (and up to largest) for which some atom
// lies on a ring of exactly i atoms; 0 when there is none.
unsigned QZSmallestMacrocycleSize(const QZMolBase& mol, unsigned largest = std::numeric_limits<unsigned>::max());

// The number of the atom's bonds that lie on a ring of exactly n atoms.
unsigned QZCountBondsInRingOfSize(const QZAtomBase& atom, unsigned n);

// Steps (atoms entered) that one ring-path search may take. The search is exponential in
// the worst case; past the bound it answers false as for no ring, with a Debug message.
inline constexpr std::uint64_t kMaxRingPathSteps = 2000000;

// A ring of exactly n atoms through the start atom, as the atom list of a ring path that
// begins with the start atom: the first ring reached depth first in bond order. False
// and an empty list for a null atom, n < 3, no such ring or a search past the bound.
bool QZFindRingPath(const QZAtomBase* start, unsigned n, std::vector<QZAtomBase*>& path);

// The number of atoms reachable from the neighbour without passing the ring atom, the
// neighbour included; 0 when either is null.
int QZBranchSize(const QZAtomBase* neighbour, const QZAtomBase* ringAtom);

// Places the unplaced atoms of a ring as a regular polygon grown from its first bond
// whose two atoms are placed, with that bond's length as side. Mode 1 turns
// counterclockwise, mode 2 clockwise, mode 0 takes the side with fewer clashes (atoms of
// the map outside the ring closer than 0.6 to a new point), on ties the side whose first
// new point lies farther from the centre (cx, cy). Ring atoms placed before bend the
// polygon toward them. False, with the map unchanged, for a ring under 3 atoms, without
// two consecutive placed atoms, or with those two on one point.
bool QZPlaceRingFromBond(std::span<QZAtomBase* const> ring, float cx, float cy, QZ2DCoordMap& map, int mode);

// Pairs of placed atoms that are not bonded (or not both in the molecule) and lie closer
// than 0.6.
int QZCount2DClashes(const QZ2DCoordMap& map, const QZMolBase& mol);

}  // namespace QZChem
