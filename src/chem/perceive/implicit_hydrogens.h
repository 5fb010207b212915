#pragma once
// Implicit hydrogen counts for structures read without hydrogens (PDB-like files).
//
// The model describes amines and amidines protonated and acid groups deprotonated;
// formal charges are a separate step.

#include <cstdint>
#include <span>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The count the model gives the atom from its element and explicit bonds; 0 for an atom
// with an explicit hydrogen neighbour and for elements without a rule.
unsigned QZAtomDefaultImplicitHCount(const QZAtomBase& atom);

// Stores the model's count on every atom whose count differs; true if some changed.
bool QZAssignImplicitHydrogenCounts(QZMolBase& mol);
// The same, but an atom marked in chargeKept (a byte per atom index, non-zero to mark;
// indexes past its end are not marked) keeps the formal charge it carries, which a file
// stated: an atom of the model's elements without a hydrogen neighbour gets the count
// that the lowest default valence at that charge, at or above its explicit valence,
// leaves (a neutral acid oxygen keeps its hydrogen).
bool QZAssignImplicitHydrogenCounts(QZMolBase& mol, std::span<const std::uint8_t> chargeKept);

// Some atom has atomic number 1.
bool QZHasExplicitHydrogens(const QZMolBase& mol);
// Some atom has a non-zero implicit hydrogen count.
bool QZHasImplicitHydrogens(const QZMolBase& mol);

}  // namespace QZChem
