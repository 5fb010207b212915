#pragma once
// Positions for the explicit hydrogens of a 2D depiction.

namespace QZChem {

class QZMolBase;

// Places the explicit hydrogens of every heavy atom of a 2D molecule in the plane, at
// 0.75 times the mean heavy-atom bond length (1.0 when there is none) from their atom:
// around a lone atom evenly (water at 0 and 120 degrees), opposite one or two heavy
// neighbours, otherwise in the widest gaps between the neighbours. Every hydrogen takes
// its atom's z. The MDL wedge and hash marks are dropped afterwards. True when every
// atom's hydrogens could be placed (an atom with one heavy neighbour and four
// hydrogens cannot: they keep their coordinates); false, with nothing changed, for a
// molecule whose dimension is not 2.
bool QZPlace2DHydrogens(QZMolBase& mol);

}  // namespace QZChem
