#pragma once
// Converting hydrogens between their two forms: a count on the heavy atom (implicit) and
// hydrogen atoms bonded to it (explicit). Folding keeps, on request, the hydrogens that
// carry information: polar ones, isotopic ones, and those that are the only difference
// between the substituents of a stereocentre or a stereo double bond.

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// The atom's implicit hydrogens become hydrogen atoms at the atom's position, bonded to
// it by single bonds; its count becomes 0. When the atom carries residue data, its
// hydrogens are then named after it by the registered namer (below). True.
bool QZMakeAtomHydrogensExplicit(QZMolBase& mol, QZAtomBase& atom);

// PDB hydrogen naming lives above perception: it registers itself here when the library
// loads. Called with the heavy atom whose hydrogens were made explicit.
using QZHydrogenNamer = void (*)(QZAtomBase&);
void QZSetHydrogenNamer(QZHydrogenNamer namer);

// Makes the implicit hydrogens of every atom explicit (of hetero atoms only, neither C
// nor H, with heteroOnly). When some were made, place3D is set and the molecule is 3D,
// answers whether QZPlaceHydrogens3D placed them all; otherwise true.
bool QZMakeHydrogensExplicit(QZMolBase& mol, bool heteroOnly, bool place3D);

// Folds every hydrogen atom that may be folded (QZHydrogenFoldTarget) into its
// neighbour's implicit count and deletes it; atom stereo of the neighbour is kept, now
// relative to its remaining neighbours. True if some hydrogen was removed (false for a
// molecule without atoms).
bool QZMakeHydrogensImplicit(QZMolBase& mol, bool keepPolar, bool keepStereo, bool keepIsotopes);

// The atom into whose count the hydrogen may be folded (heavy, when the hydrogen is
// bonded to it, else its first neighbour), or null when it must stay: a charged,
// bridging or hydrogen-bearing hydrogen always stays; with keepIsotopes an isotopic one,
// with keepPolar one on a hetero atom, with keepStereo one that tells the substituents
// of a stereocentre or stereo double bond apart by its isotope.
QZAtomBase* QZHydrogenFoldTarget(const QZAtomBase& hydrogen, const QZAtomBase* heavy, bool keepPolar,
                                 bool keepStereo, bool keepIsotopes);

// The atom's hydrogens by mass number: counts[0] natural (implicit ones included),
// counts[1..3] mass numbers 1 to 3 (explicit hydrogens of other mass numbers are in
// none). True if some count for 1 to 3 is not 0 or an explicit natural hydrogen exists.
bool QZAtomCountHydrogenIsotopes(const QZAtomBase& atom, unsigned counts[4]);

// A stereocentre whose hydrogens differ only by isotope: atom stereo data, at least one
// hydrogen, and at most one hydrogen of each mass number with some isotopic or explicit.
bool QZIsIsotopicHydrogenStereoCenter(const QZAtomBase& atom);

// An end of a stereo double bond whose explicit hydrogens differ only by isotope, on
// this end or on the other.
bool QZIsIsotopicHydrogenStereoBondAtom(const QZAtomBase& atom);

}  // namespace QZChem
