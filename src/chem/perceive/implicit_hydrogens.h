#pragma once
// Implicit hydrogen counts for structures read without hydrogens (PDB-like files).
//
// The model describes amines and amidines protonated and acid groups deprotonated;
// formal charges are a separate step.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The count the model gives the atom from its element and explicit bonds; 0 for an atom
// with an explicit hydrogen neighbour and for elements without a rule.
unsigned QZAtomDefaultImplicitHCount(const QZAtomBase& atom);

// Stores the model's count on every atom whose count differs; true if some changed.
bool QZAssignImplicitHydrogenCounts(QZMolBase& mol);

// Some atom has atomic number 1.
bool QZHasExplicitHydrogens(const QZMolBase& mol);
// Some atom has a non-zero implicit hydrogen count.
bool QZHasImplicitHydrogens(const QZMolBase& mol);

}  // namespace QZChem
