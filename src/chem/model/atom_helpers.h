#pragma once
// Small tests of an atom's bonds and neighbours that perception and the format readers
// share. Bonds are those of the atom's GetBonds, neighbours those of its GetAtoms, in
// that order.

namespace QZChem {

class QZAtomBase;
class QZBondBase;

unsigned QZAtomCountDoubleBonds(const QZAtomBase& atom);
// Double bonds whose other atom is an oxygen.
unsigned QZAtomCountDoubleBondsToOxygen(const QZAtomBase& atom);
// Oxygen neighbours of degree 1.
unsigned QZAtomCountTerminalOxygens(const QZAtomBase& atom);
bool QZAtomHasDoubleBond(const QZAtomBase& atom);
bool QZAtomHasTripleBond(const QZAtomBase& atom);
// Some bond of order above 1.
bool QZAtomHasMultipleBond(const QZAtomBase& atom);
bool QZAtomHasDoubleBondToOxygen(const QZAtomBase& atom);
// Implicit hydrogens, or some single bond.
bool QZAtomHasImplicitHOrSingleBond(const QZAtomBase& atom);
// The atom across the first double (triple) bond, or null.
QZAtomBase* QZAtomGetDoubleBondNbr(const QZAtomBase& atom);
QZAtomBase* QZAtomGetTripleBondNbr(const QZAtomBase& atom);
QZBondBase* QZAtomGetFirstBond(const QZAtomBase& atom);
QZAtomBase* QZAtomGetFirstNbr(const QZAtomBase& atom);
// The first neighbour that is not `other`, or null.
QZAtomBase* QZAtomGetNbrOtherThan(const QZAtomBase& atom, const QZAtomBase* other);

}  // namespace QZChem
