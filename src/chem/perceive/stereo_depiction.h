#pragma once
// Whether a 2D drawing shows the stored stereo, and small moves that make a fresh layout
// show it. A drawing hides a tetrahedral centre when a hydrogen sits on the centre or two
// neighbours point the same way; it misstates a cis/trans bond when a pair of
// substituents lies on the wrong side. The molecule-wide checks warn and fail for a
// molecule whose dimension is not 2; a molecule without atoms passes without a message.

namespace QZChem {

class QZAtomBase;
class QZBondBase;
class QZMolBase;

// Every atom with tetrahedral stereo passes QZAtomHasCorrectStereoDepiction.
bool QZHasCorrectAtomStereoDepiction(const QZMolBase& mol);
// Passes for an atom without stereo or neighbours; fails when a hydrogen neighbour lies
// within 0.1 of it or two neighbours lie in the same direction from it (under 0.01 degrees).
bool QZAtomHasCorrectStereoDepiction(const QZAtomBase& atom);

// Every bond with cis/trans stereo passes QZBondHasCorrectStereoDepiction.
bool QZHasCorrectBondStereoDepiction(const QZMolBase& mol);
// Every pair of substituents, one of each end, lies as the stored value says: a cis
// pair within 1 degree of dihedral 0, a trans pair within 1 degree of 180.
bool QZBondHasCorrectStereoDepiction(const QZBondBase& bond);

// Turns the substituents of each wrongly drawn stereocentre about it in the plane until
// no two share a direction (a neighbour drawn on the centre is first put beside the one
// it was paired with), then answers QZHasCorrectAtomStereoDepiction.
bool QZRepairAtomStereoDepiction(QZMolBase& mol);
// Turns single substituents of each wrongly drawn cis/trans bond about their end by up
// to 120 degrees either way, keeping the first position that makes the bond right, then
// answers QZHasCorrectBondStereoDepiction.
bool QZRepairBondStereoDepiction(QZMolBase& mol);

}  // namespace QZChem
