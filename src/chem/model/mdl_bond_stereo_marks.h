#pragma once
// The MDL wedge and hash marks of bonds, kept as int data under the fixed tag 55: they
// belong to one 2D layout and must go when the layout changes.

namespace QZChem {

class QZMolBase;

// Deletes the mark of every bond; true.
bool QZClearMDLBondStereoMarks(QZMolBase& mol);

}  // namespace QZChem
