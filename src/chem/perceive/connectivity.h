#pragma once
// Bonds from 3D coordinates.
//
// QZDetermineConnectivity joins atoms whose distance fits their covalent radii (sum plus
// 0.45 A, and no closer than 0.4 A) by single bonds, keeping models, fragments (but for
// cystine bridges), alternate locations, waters, small solvents and metal ions in their
// own residues apart; it then breaks bonds that overload an atom, keeps one bond per
// hydrogen and fluorine, drops the long bonds of chlorine, bromine and iodine and the
// cross bonds of iron-sulfur clusters. Atoms without a covalent radius (noble gases,
// atomic number 0) and atoms with a coordinate that is not finite get no bonds.
//
// The work grows with the atoms whatever their coordinates: in atoms packed more densely
// than any structure, an atom bonds only to partners among its nearest few (its valence
// and a margin; of equally near ones, those earlier in the molecule), and atoms packed
// beyond that are refused with a warning and get no bonds by distance.
//
// Two marks, boolean generic data by name, tie this to the readers:
// "__MMCIF_SPEC_BOND_FLAG__" on bonds the mmCIF reader took from its component
// dictionary (the residue's bonds as the file states them: two atoms of one residue that
// both have such a bond get no bond by distance, and a hydrogen that has one gets no
// further bond), and "__LINK_BOND_FLAG__" on the atoms and bonds of link bonds (a bond
// between two flagged atoms survives the degree pruning).

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Adds single bonds to a 3D molecule and prunes them. A molecule without atoms is left
// alone; one whose dimension is not 3 too, after the warning "QZDetermineConnectivity()
// requires 3D coordinates!". With altLocCheck two atoms whose alternate locations are
// both set and differ do not bond, in one residue or across residues (readers pass true).
void QZDetermineConnectivity(QZMolBase& mol, bool altLocCheck);

// Makes the bond of one link record between a and b. False only when their distance is
// outside (0.5, 1.5) times the sum of their covalent radii; true otherwise, also when
// nothing is done: a null atom, a metal, two amino acids other than two cysteines, or a
// bond that already exists (the atoms are flagged all the same). Decisions are reported
// at Debug level.
bool QZFormLinkBond(QZAtomBase* a, QZAtomBase* b, QZMolBase& mol);

// The tag id of "__MMCIF_SPEC_BOND_FLAG__".
unsigned QZGetMMCIFSpecBondFlagTag();

// Deletes the "__MMCIF_SPEC_BOND_FLAG__" item from every bond.
void QZClearMMCIFSpecBondFlags(QZMolBase& mol);

}  // namespace QZChem
