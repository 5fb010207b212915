#pragma once
// A molecule's dimension (0, 2 or 3) decided from its coordinates, read as floats
// through GetCoords(atom, float*). A value counts as used when it is neither zero nor
// not-a-number.

namespace QZChem {

class QZMolBase;

// The number of axes (x, y, z) on which some atom has a used value, 0 to 3.
int QZCountUsedAxes(const QZMolBase& mol);
// 3 when some atom has a used z; else 2 when some atom has a used x or y; else the
// molecule's stored dimension when it has exactly one atom; else 0.
int QZGuessDimension(const QZMolBase& mol);
// Stores QZGuessDimension with SetDimension and answers its result.
bool QZSetDimensionFromCoords(QZMolBase& mol);

}  // namespace QZChem
