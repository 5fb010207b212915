#pragma once
// PDB names for hydrogens and generated names for atoms of unknown residues.
//
// A hydrogen is named after the heavy atom it sits on (" HB2" on " CB ", "HD21" on
// " ND2", " H1 " on a terminal " N  ") and takes a copy of that atom's residue.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Names the hydrogens of a heavy atom that has hydrogens (implicit ones counted in n):
// QZNamePDBHydrogens(atom, total hydrogen count). Hydrogens and atoms without hydrogens
// are left alone.
void QZSetPDBHydrogenNames(QZAtomBase& atom);

// Names every hydrogen after its first neighbour (hydrogens without neighbours or bonded
// first to a hydrogen are left alone), heavy atom by heavy atom in atom order.
void QZSetPDBHydrogenNamesForMolecule(QZMolBase& mol);

// Names the hydrogen neighbours of the heavy atom, of which there are n in all, and
// gives each a copy of the atom's residue (keeping its own serial number, and its own
// occupancy and B factor when they are not the defaults 1 and 0). More than nine numbered
// hydrogens on one atom: the warning "Can't create PDB name when there are more than 9
// hydrogens on an atom." and the atom's remaining hydrogens keep their names.
void QZNamePDBHydrogens(QZAtomBase& atom, unsigned n);

// Writes a four-character name and a NUL into buffer (room for five): the element symbol
// and the number k (the atom's index plus one when k is 0): " C7 ", " C12", "C123",
// "CL3 ", "FE12"; " UNK" for an atom without an element symbol.
void QZMakePDBAtomName(const QZAtomBase& atom, char* buffer, unsigned k);

}  // namespace QZChem
