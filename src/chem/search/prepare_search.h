#pragma once
// QZPrepareSearch: perceives in a target what substructure patterns test, so that a
// matcher (which reads targets as stored) finds what the molecule holds. The matcher's
// warnings name it when a target lacks stereo or hybridisation a pattern needs.

namespace QZChem {

class QZMolBase;

// Perceives, in order: ring flags; aromaticity under the toolkit's model unless the
// molecule is already perceived under it; hybridisation; atom stereo, unless perceived,
// from 3D coordinates, else from wedge and hash marks, else from MDL atom parities, else
// none; bond stereo, unless perceived, from 2D or 3D coordinates, else none. A molecule
// without stereo data gets its stereo marked perceived all the same. Changes the molecule;
// answers the result of the last step.
bool QZPrepareSearch(QZMolBase& mol);

// Whether some atom carries an MDL atom parity of 1 or 2 (integer data under
// "MDLAtomParity"; data of another type reads 0 after the data-type-mismatch warning).
bool QZHasMDLAtomParityData(const QZMolBase& mol);

}  // namespace QZChem
