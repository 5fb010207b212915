#pragma once
// Placing hydrogens in 3D: hydrogens made explicit sit on their parent atom until
// QZPlaceHydrogens3D moves them to ideal bond lengths and angles, with torsions that
// point polar hydrogens at nearby acceptors or stagger them against the rest of the
// molecule.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Moves every hydrogen that sits exactly on its parent's position. True when every atom
// with such hydrogens could be completed. An atom that cannot (more than four
// neighbours in all, or a hybridisation without a geometry) is left as far as it got;
// the others are still processed.
bool QZPlaceHydrogens3D(QZMolBase& mol);

// The ideal angle (radians) between a hydrogen on atom a and the neighbour x, for a's
// hybridisation code.
double QZIdealHydrogenAngle(const QZAtomBase& a, const QZAtomBase& x, unsigned hybridization);

// The ideal length (Angstrom) of a bond from x to a hydrogen.
double QZIdealHydrogenBondLength(const QZAtomBase& x, unsigned hybridization);

// A nitrogen in a ring with degree 2 and no positive charge; or an oxygen, sulfur,
// selenium or tellurium atom of degree 1 or neutral in a ring.
bool QZIsAcceptorLikeAtom(const QZAtomBase& atom);

}  // namespace QZChem
