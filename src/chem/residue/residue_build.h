#pragma once
// The built-in templates of the twenty standard amino acids and of UNK, ASX and GLX, and
// building a peptide from them residue by residue.

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZResidue;

// Template indices: the residue index (pdb_names.h) minus one, 0 "ALA" to 22 "GLX".
inline constexpr unsigned QZResidueBuildTemplateCount = 23;

// Appends one residue to the molecule: its atoms (N, CA, C, O first) with their implicit
// hydrogens, charges, PDB names, the residue record (its serial number counted up from
// serial, which advances once per atom made) and the L configuration at CA (and at CB of
// ILE and THR). The new N is bonded to previous, the previous residue's C; without one and
// with chargedNTerminus the N is charged +1 with one more hydrogen. terminalOxygen adds a
// charged " OXT" on C. Returns the new C, the atom the next residue attaches to; null for
// an unknown template index.
QZAtomBase* QZBuildResidueFromTemplate(QZMolBase& mol, QZAtomBase* previous, unsigned templateIndex,
                                       const QZResidue& residue, int& serial, bool chargedNTerminus,
                                       bool terminalOxygen);

}  // namespace QZChem
