#pragma once
// Geometry the matcher reads from a target's coordinates.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The unsigned angle in degrees (0 to 180) between the plane of a, b, c and the plane of
// b, c, d, from the molecule's coordinates; 0 when either plane is degenerate.
double QZSearchDihedralDegrees(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b,
                               const QZAtomBase* c, const QZAtomBase* d);

}  // namespace QZChem
