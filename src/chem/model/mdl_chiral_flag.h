#pragma once
// The MDL chiral flag of a molecule: whether its stereo marks are absolute (true) or
// only relative (false). Kept as a bool under the tag "MDLParity"; a molecule may also
// carry no flag at all, which readers and writers tell apart from false.

namespace QZChem {

class QZMolBase;

// The tag id of "MDLParity" (looked up once).
unsigned QZGetMDLChiralFlagTag();

// True when the molecule carries the flag, whatever its value.
bool QZMDLHasChiralFlag(const QZMolBase& mol);
// Stores the flag with the value.
bool QZMDLSetChiralFlag(QZMolBase& mol, bool chiral);

}  // namespace QZChem
