#pragma once
// The atom classes of aromaticity perception and the pi electrons each class
// contributes to a ring under each aromaticity model.

namespace QZChem {

class QZAtomBase;

// Electrons value meaning that the atom cannot be part of an aromatic ring.
inline constexpr unsigned kAromaticExcluded = 3;
inline constexpr unsigned kAromaticClassCount = 31;

// The class (0 to 30) of an atom, from its element, charge, valence, degree and double
// bonds; 0 for every atom that is not a ring atom of degree at most 3 (implicit
// hydrogens counted) and for every combination without a class. Reads the stored ring
// flags of the atom and its bonds.
unsigned QZAromaticAtomClass(const QZAtomBase& atom);

// The pi electrons (0, 1 or 2) that an atom of the class contributes under the model
// (1 to 5), or kAromaticExcluded. Any other model or class gives kAromaticExcluded.
unsigned QZAromaticElectrons(unsigned model, unsigned atomClass);

}  // namespace QZChem
