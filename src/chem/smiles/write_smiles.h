#pragma once
// Writing a molecule as one SMILES text.
//
// The flavor (smiles_flavor.h, QZOFlavor::SMI) chooses canonical or input atom order,
// isotopes, stereo, hydrogens and the notations; bits from 0x2000 up are ignored.
// Canonical text depends only on the molecule, never on the order its atoms and bonds
// were made in, and carries its tetrahedral and cis/trans stereo when asked: read back
// (QZReadSmiles) it gives the same molecule. It leaves out stored marks the molecule's
// symmetry makes meaningless (QZCanonLeaveOutSymmetricStereo), so C[C@H](CC)CC and
// CC(CC)CC are one text; text in the molecule's own order writes the marks as stored.
// The writer never changes the molecule; it reads stored ring flags, aromaticity,
// hydrogen counts and stereo, so perceive what the molecule lacks first, as the SMILES
// readers do.
//
// Components are joined by "."; a reaction is written "reactants>agents>products" and
// always carries both separators ("A.B>>C", ">C>D", "A>>"). No title is written.

#include <cstdint>
#include <string>

#include "chem/smiles/smiles_writer_state.h"

namespace QZChem {

class QZMolBase;

// Replaces out with the molecule's SMILES. order, when given, has room for
// GetMaxAtomIdx pairs: it is cleared, then receives (atom it was reached from or null,
// atom) for each written atom in writing order. With StereoGroups and AtomStereo the
// enhanced-stereo groups follow as " |a:...|" (0-based written positions).
// A molecule without atoms gives "". More than 99 ring closures open at once in one
// component gives "" with the warnings "Structure has more than 99 ring closures open at
// once." and "Problem has been detected during SMILES generation for molecule `<title>`.".
void QZWriteSmiles(std::string& out, const QZMolBase& mol, std::uint32_t flavor,
                   QZSmilesOrderPair* order = nullptr);

// Canonical isomeric SMILES: QZWriteSmiles with QZOFlavor::SMI::Default (0x7D).
void QZWriteCanonicalSmiles(std::string& out, const QZMolBase& mol);

}  // namespace QZChem
