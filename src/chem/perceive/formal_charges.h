#pragma once
// Formal charges from valence, and the net charge of a molecule.

#include <cstdint>
#include <span>

namespace QZChem {

class QZMolBase;

// Gives every atom whose formal charge is 0 the charge its element and valence (bond
// orders plus implicit hydrogens) imply: ions without bonds take their usual charge
// (iron +3 in a residue named "FE", +2 otherwise, a non-zero partial charge overriding
// the residue rule for the transition metals), N and P with two bonds -1, with four
// +1, O with one bond -1, with three +1, and so on. Two bonded carbons that both end up
// at -1 with valence 3 are joined by a double bond instead, both uncharged. Atoms that
// already carry a charge are left alone.
void QZAssignFormalChargesFromValence(QZMolBase& mol);
// The same, but atoms whose index is marked in kept (a byte per atom index, non-zero to
// keep; indexes past its end are not marked) also keep a charge of 0: a reader passes
// the atoms whose charges the file states.
void QZAssignFormalChargesFromValence(QZMolBase& mol, std::span<const std::uint8_t> kept);

// Some atom's partial charge is neither 0 nor NaN.
bool QZHasPartialCharges(const QZMolBase& mol);

// The sum of the partial charges rounded half away from zero when the molecule has
// partial charges, else the sum of the formal charges.
int QZNetCharge(const QZMolBase& mol);

}  // namespace QZChem
