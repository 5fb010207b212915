#pragma once
// The MDL valence model: the default valence of an atom by element, formal charge and
// explicit valence, from which MDL readers infer the hydrogens a file does not draw and
// MDL writers decide which atoms need their valence written. It is MDL's own convention,
// kept apart from the toolkit's default valences (valence.h): the two disagree on
// charged atoms and on metals.

#include <cstdint>
#include <span>

namespace QZChem {

class QZAtomBase;

// The default valence of the element at the charge for an atom whose explicit bonds
// sum to `explicitValence`; `explicitValence` itself (no implicit hydrogens) where the
// model has no entry for the element and charge.
unsigned QZMDLDefaultValence(unsigned atomicNum, int charge, unsigned explicitValence);

// The implicit hydrogens the model expects on the atom: its default valence minus its
// explicit valence, 0 when that is not positive.
unsigned QZMDLDefaultHCount(const QZAtomBase& atom);

// One atom line of an MDL connection table as the reader keeps it until the bonds are
// read: the atom and its pending valence field (0 default, 1-14 total valence, 15 zero
// valence), radical code (0 none, 1 singlet, 2 doublet, 3 triplet) and R-group label.
struct QZMDLAtomEntry {
  QZAtomBase* atom = nullptr;
  std::uint8_t valence = 0;
  std::uint8_t radical = 0;
  std::uint8_t rgroup = 0;
};

// Gives each entry's atom its implicit hydrogens once the bonds are read: with valence
// field 0 the model's default valence less its explicit valence, less 2 for a singlet or
// triplet and 1 for a doublet; with a field of 1-14 the field less the explicit valence.
// An atom for which that is not positive, an entry without atom and a field of 15 are
// left as they are.
void QZMDLSetImplicitHydrogens(std::span<const QZMDLAtomEntry> entries);

}  // namespace QZChem
