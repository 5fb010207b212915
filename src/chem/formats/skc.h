#pragma once
// ISIS sketch (SKC) files, read only: the atom and bond objects of a sketch become one
// molecule with its title, comment, charges, isotopes, radicals, valences, map numbers
// and stereo marks; a sketch with exactly one complete reaction arrow is split into
// reactants and products by the arrow's end points. Text, graphics and nested groups are
// skipped. Record lengths come from the file: payloads are skipped, never allocated.

#include "platform/stream.h"

namespace QZChem {

class QZMolBase;

// Reads the sketch into the empty molecule. False, with no message except for a bond
// between one atom and itself, when a record breaks the format; the molecule keeps what
// was read.
bool QZReadSKC(QZPlatform::qzistream& in, QZMolBase& mol);

// Stereo from the sketch's bond stereo codes (kept as bond integer types): wedge and hash
// marks give tetrahedral stereo, double bonds without the either code cis/trans stereo
// from the drawing.
void QZSKCPerceiveStereo(QZMolBase& mol);

// Gives every atom the role of the arrow end point it lies nearer to (1 reactant at P, 3
// product at Q; an atom halfway is a reactant), in the file's units. False, and nothing
// changed, when a bond joins atoms of the two sides.
bool QZSKCSplitReaction(QZMolBase& mol, const float reactant[2], const float product[2]);

}  // namespace QZChem
