#pragma once
// What an mmCIF or chemical-component file states and the perception after a read keeps.
//
// The readers mark what the file states: a bond of a component bond table carries
// "__MMCIF_SPEC_BOND_FLAG__" (its order, when single, double or triple, is the file's;
// connectivity leaves its residue's bonds alone), and an atom whose formal charge the
// file gives carries "__MMCIF_SPEC_CHARGE_FLAG__". The perception steps of a read then
// decide only what the file leaves open, and the marks are cleared.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The atom's formal charge is the file's.
void QZMarkStatedCharge(QZAtomBase& atom);

// Bond orders from geometry for the bonds the file leaves open. Bonds of stated order
// keep it and their aromatic flags, atoms whose bonds all have stated orders keep their
// charges, hydrogen counts and aromatic flags, and atoms of stated charge their charges.
// When every bond has a stated order the perception does not run.
void QZAssignOpenBondOrders(QZMolBase& mol);

// Implicit hydrogen counts; an atom whose charge the file gives gets the count that
// charge leaves, so that a neutral acid oxygen keeps its hydrogen.
void QZAssignOpenImplicitHydrogenCounts(QZMolBase& mol);

// Formal charges from valence for the atoms whose charges the file does not give.
void QZAssignOpenFormalCharges(QZMolBase& mol);

// Removes both marks.
void QZClearStatedMarks(QZMolBase& mol);

}  // namespace QZChem
