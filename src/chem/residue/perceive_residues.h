#pragma once
// Residue perception: residues, chains and PDB atom names for a molecule from its
// connectivity alone.
//
// Peptide and nucleic-acid backbones are found by narrowing the roles each atom can
// play until its neighbours agree, then walked from their first residue; side chains and
// nucleobases are named by templates, terminal caps, common hetero groups, ions and water
// are recognised, and anything else becomes "UNK" (attached to a chain) or "UNL".
// Afterwards every atom carries a residue record and a name, hydrogens are named after
// their heavy atoms, the atoms are in PDB order and serial numbers are assigned.

namespace QZChem {

class QZMolBase;

// Fields of an atom's existing residue record that perception keeps (only for atoms that
// have one; the atom-name bit also for atoms without).
namespace QZPerceiveResiduesKeep {
enum : unsigned {
  Chain = 0x1,            // first character of the chain identifier
  ResidueNumber = 0x2,
  Name = 0x4,
  SerialNumber = 0x8,     // also: only atoms without a serial number are numbered
  AltLoc = 0x10,
  InsertCode = 0x20,
  Hetero = 0x40,
  AtomName = 0x80,        // an atom's non-empty name
  FragmentNumber = 0x100,
  BFactor = 0x200,
  Occupancy = 0x400,
  All = 0xFFF,
};
}  // namespace QZPerceiveResiduesKeep

// Perceives residues (see above); keep selects fields taken over from the atoms' existing
// residues. A molecule without atoms is left unchanged.
void QZPerceiveResidues(QZMolBase& mol, unsigned keep);

}  // namespace QZChem
