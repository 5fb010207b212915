#pragma once
// Bond lengths, tree labels, neighbour angles, the cis/trans check and the placement walk
// of the 2D layout of one connected molecule (see layout_records.h for the records).
//
// Order within one component: bond records, tree labels, ring angles, remaining
// neighbour angles, cis/trans check, root at (0, 0), placement (with overlap repair),
// write-back.

#include <utility>

#include "chem/depict/layout_records.h"

namespace QZChem {

class QZAtomBase;

// Linear: a triple bond or two double bonds; else a carbon is not linear and any other
// atom is when at least two of its neighbours have four or more neighbours.
bool QZIsLinear2DAtom(const QZAtomBase& atom);
// Spacer: a chain atom with two neighbours, not linear, both neighbours with four or
// more neighbours of their own. Bonds at spacer atoms are drawn 1.2 long.
bool QZIsSpacer2DAtom(const QZAtomBase& atom);
// Crowded: four or more neighbours, of which more than two have four or more neighbours,
// or exactly two do and some neighbour has two or three.
bool QZIsCrowded2DAtom(const QZAtomBase& atom);

// Fills length, flippable and stretchable of every bond record.
void QZInit2DBondRecords(QZ2DLayout& layout);

// Labels the tree from the atom (depth first, bond order): atoms joined by ring bonds
// share a label, every chain atom gets its own, and a chain bond's last label is the
// largest label below it. Returns the next free label. Walks with an explicit stack.
unsigned QZLabel2DTree(QZ2DLayout& layout, unsigned atomIdx, unsigned label, unsigned next);

// Fills every slot still unassigned.
void QZAssignNeighbourAngles(QZ2DLayout& layout);

// Continues a zig-zag from the previous atom into the atom with the angle.
void QZPropagateChainAngles(QZ2DLayout& layout, unsigned atomIdx, unsigned prevIdx, float angle);

// The free gap (low, high) of the assigned slots: the one holding the preferred angle
// (when >= 0), else the widest.
std::pair<double, double> QZFind2DAngleGap(unsigned count, const float* slots, float preferred);

// Sets the flip flag of chain double bonds whose stored cis/trans the slots draw the
// other way round, and clears their flippable flag.
void QZCheck2DDoubleBondStereo(QZ2DLayout& layout);

// Places every atom from the root (which keeps its position) with the root's frame
// direction, turning clockwise at the root. Walks with an explicit stack.
void QZPlace2DAtoms(QZ2DLayout& layout, unsigned rootIdx, float dx, float dy);

// Writes every atom's position into the molecule as (x, y, 0).
void QZWrite2DCoords(QZ2DLayout& layout);

}  // namespace QZChem
