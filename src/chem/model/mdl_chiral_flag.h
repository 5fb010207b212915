#pragma once
// The MDL chiral flag of a molecule: whether its stereo marks are absolute (true) or
// only relative (false). Kept as a bool under the tag "MDLParity"; a molecule may also
// carry no flag at all, which readers and writers tell apart from false.

namespace QZChem {

class QZMolBase;
class QZMCMolBase;

// The tag id of "MDLParity" (looked up once).
unsigned QZGetMDLChiralFlagTag();

// True when the molecule carries the flag, whatever its value.
bool QZMDLHasChiralFlag(const QZMolBase& mol);
// Stores the flag with the value.
bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral);

// The tag id of "MDLAtomParity", the parity an MDL reader or writer keeps on an atom.
unsigned QZGetMDLAtomParityTag();
// Removes "MDLAtomParity" from every atom and the chiral flag from the molecule.
void QZMDLClearParity(QZMolBase& mol);

// The chiral flag of a multi-conformer molecule's active conformer (false, 0 and nothing
// done without conformers). The getter reads the stored value: 0 when the flag is absent.
bool QZMDLActiveConfHasChiralFlag(const QZMCMolBase& mol);
unsigned QZMDLGetActiveConfChiralFlag(const QZMCMolBase& mol);
void QZMDLSetActiveConfChiralFlag(QZMCMolBase& mol, bool chiral);

}  // namespace QZChem
