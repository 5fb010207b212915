#pragma once
// Distances and angles between atoms of a molecule.
//
// Coordinates are read as floats through the molecule's GetCoords(atom, xyz), so a graph
// molecule, a multi-conformer molecule (its active conformer) and a conformer all work;
// the arithmetic is in double. Angles are in radians. The atoms must belong to the
// molecule; only the dihedral helpers accept null atoms.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The value the dihedral helpers answer when an atom is null: the largest float.
inline constexpr double kQZNoDihedral = 3.4028234663852886e38;

// The squared distance a-b.
double QZGetDistance2(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b);
// The distance a-b.
double QZGetDistance(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b);
// The angle a-b-c at b, 0 to pi: 0 when an arm has no length.
double QZAngle(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c);
// The signed torsion angle a-b-c-d in (-pi, pi]: positive when, looking from b towards
// c, the bond b-a turns clockwise to cover c-d; 0 when an end is collinear with b-c.
double QZDihedral(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                  const QZAtomBase* d);
// The absolute value of QZDihedral.
double QZAbsDihedral(const QZMolBase& mol, const QZAtomBase* a, const QZAtomBase* b, const QZAtomBase* c,
                     const QZAtomBase* d);

}  // namespace QZChem
