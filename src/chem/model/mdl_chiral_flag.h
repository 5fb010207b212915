#pragma once
// The MDL chiral flag of a molecule: whether its stereo marks are absolute (true) or
// only relative (false). Kept as a bool under the tag "MDLParity"; a molecule may also
// carry no flag at all, which readers and writers tell apart from false.
//
// Beside it, the MDL atom parity of an atom: an unsigned int under "MDLAtomParity",
// 0 none, 1 and 2 the two parities, 3 either (a stereocentre whose stereo is not given).

namespace QZChem {

class QZAtomBase;
class QZMolBase;
class QZMCMolBase;

// "MDLParity" and "MDLAtomParity".
const char* QZGetMDLParityTagName();
const char* QZGetMDLAtomParityTagName();

// The tag ids of "MDLParity" and "MDLAtomParity" (looked up once).
unsigned QZGetMDLChiralFlagTag();
unsigned QZGetMDLAtomParityTag();

// True when the molecule carries the flag, whatever its value.
bool QZMDLHasChiralFlag(const QZMolBase& mol);
// Stores the flag with the value.
bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral);

// Removes "MDLAtomParity" from every atom and the chiral flag from the molecule.
void QZMDLClearParity(QZMolBase& mol);

// The chiral flag of a multi-conformer molecule's active conformer (false, 0 and nothing
// done without conformers). The getter reads the stored value: 0 when the flag is absent.
bool QZMDLActiveConfHasChiralFlag(const QZMCMolBase& mol);
unsigned QZMDLGetActiveConfChiralFlag(const QZMCMolBase& mol);
void QZMDLSetActiveConfChiralFlag(QZMCMolBase& mol, bool chiral);

// Stores the parity on the atom; once stored, the atom's molecule (when it has one) is
// flagged chiral, whatever the parity. False for a null atom or when the store refuses.
bool QZMDLSetAtomParity(QZAtomBase* atom, unsigned parity);

}  // namespace QZChem
