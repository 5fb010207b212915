#pragma once
// The macrocycle layout: a ring system with a large ring (9 to 64 atoms) drawn with the
// large ring on the outline of a patch of hexagons (hex_shape.h), so its bonds keep
// length 1 and its angles 120 degrees.
//
// The shape and the rotation that maps ring atoms onto outline vertices are searched
// against what the molecule asks of them: heteroatoms on concave corners (pointing into
// the ring), substituents on convex ones (pointing out), and each small ring attached to
// the macrocycle in one hexagon outside the patch that touches all its macrocycle atoms.

#include <cstdint>
#include <span>
#include <vector>

#include "chem/depict/hex_shape.h"

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// What a macrocycle asks of the corners it lands on; positions index its ring path.
struct QZMacrocycleProfile {
  struct Substituent {
    unsigned position = 0;
    int weight = 0;  // atoms in the branches off the ring at that position
  };
  std::vector<unsigned> hetero;             // positions of atoms other than carbon, ascending
  std::vector<Substituent> substituents;    // positions whose atom has a degree other than 2

  // 0 at best, lower for worse: 1 for each heteroatom on a convex corner, 10 times the
  // weight for each substituent on a concave corner, 200 more when its inward point is
  // one an earlier substituent took, 400 more when that point is an outline vertex.
  // Ring position p lands on outline vertex (p + rotation) mod n.
  int Score(const QZHexShape& shape, const std::vector<QZHexVertex>& outline, const std::vector<int>& corners,
            unsigned rotation) const;
};

void QZMakeMacrocycleProfile(std::span<QZAtomBase* const> ring, QZMacrocycleProfile& profile);

// One macrocycle atom of a small ring that shares atoms with the macrocycle.
struct QZRingAttachment {
  std::uint32_t position = 0;  // ring position of the atom in the macrocycle
  std::uint32_t ring = 0;      // index of the small ring in the list
  bool leaves = false;         // the small ring leaves the macrocycle at this atom
};

// The small rings (smallest ring below n atoms) sharing atoms with the macrocycle, each
// once by atom set, in the order their first atom comes, and one record per (small
// ring, macrocycle atom of it).
void QZCollectAttachedRings(const QZMolBase& mol, std::span<QZAtomBase* const> ring, unsigned n,
                            std::vector<std::vector<QZAtomBase*>>& rings, std::vector<QZRingAttachment>& records);

// Whether every attached ring can take one hexagon outside the patch that touches all its
// macrocycle atoms, and leaves the macrocycle only at convex corners.
bool QZAttachedRingsFit(std::span<const QZRingAttachment> records, const QZHexShape& shape,
                        const std::vector<QZHexVertex>& outline, const std::vector<int>& corners, unsigned rotation);

// Scores at most every rotation (up to the corner sequence's period) of each candidate
// in order; the counter goes up by one per candidate, and the call returns once it passes
// 40. True when some candidate scored above -1000; index, score and rotation of the best
// (the first on ties). A score of 0 ends the call at once.
bool QZScoreHexShapes(const std::vector<QZHexShape>& candidates, std::span<const QZRingAttachment> records,
                      const QZMacrocycleProfile& profile, std::size_t& index, int& score, unsigned& rotation,
                      unsigned& counter);

// The most shapes scored in one search: the starting shapes, then generations of their
// variants.
inline constexpr unsigned kMaxMacrocycleShapes = 41;

struct QZMacrocycleShapeChoice {
  bool found = false;
  QZHexShape shape;
  unsigned rotation = 0;
  int score = -1000;
};

// The whole search for a ring of n atoms.
QZMacrocycleShapeChoice QZChooseMacrocycleShape(unsigned n, std::span<const QZRingAttachment> records,
                                                const QZMacrocycleProfile& profile);

// Lays out a molecule of one ring system with a ring of 9 to 64 atoms. The large ring is
// the smallest such ring with a bond on no smaller ring (not the outline of fused small
// rings). True when every atom got a position. Refused (false, the molecule unchanged):
// fewer than 9 atoms, no ring of 9 to 64 atoms, large rings meeting at a junction with
// another large ring off it, or no fitting shape. When some atoms stay without a position
// (a spiro ring), the placed ones are still written and the answer is false. Coordinates
// are (x, y, 0) in bond lengths. Perceives ring flags when they are not.
//
// A ring system copied out of a larger molecule has lost its substituents. With the
// source molecule (each atom's map index naming the source atom it was copied from), the
// heteroatoms and substituents that the shape search weighs are read from the source
// atoms, so that substituents point out of the ring.
bool QZLayoutMacrocycle(QZMolBase& mol, const QZMolBase* source = nullptr);

// The same, telling where a layout stopped (for reports on sets of molecules).
enum class QZMacrocycleOutcome {
  Done,
  TooFewAtoms,        // fewer than 9 atoms
  NoLargeRing,        // no ring of 9 to 64 atoms
  NoRingPath,         // the ring path of the large ring was not found
  LargeRingJunction,  // a large ring hangs off a junction of large rings
  NoShape,            // no shape fits the attached rings
  Unplaced,           // some atoms got no position (written: the placed ones)
};
QZMacrocycleOutcome QZLayoutMacrocycleOutcome(QZMolBase& mol, const QZMolBase* source = nullptr);
const char* QZMacrocycleOutcomeName(QZMacrocycleOutcome outcome);

// Whether the molecule holds a ring system of at least n atoms whose single non-aromatic
// bonds (four or more) or aromatic bonds have no smaller ring than n atoms. Works on a
// copy with aromaticity of the default model.
bool QZHasMacrocycle(const QZMolBase& mol, unsigned n);

}  // namespace QZChem
