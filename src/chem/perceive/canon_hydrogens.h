#pragma once
// Folding explicit hydrogen atoms into their neighbour's hydrogen count before ranking
// and writing: a folded hydrogen leaves the ranking (writer state FoldedHydrogen, bond
// kind FoldedHydrogen) and counts as one more hydrogen on its neighbour. Hydrogens that
// carry information stay atoms.

namespace QZChem {

class QZCanonRanking;

// For every atom, in the molecule's order, its record's hydrogen count gets the atom's
// implicit hydrogens; then every hydrogen that may be folded is. A hydrogen stays an atom
// when it carries a charge, an isotope (with isotopes), a map index (with the ranking
// flavor's MappedHydrogens), when it has other than one single bond or hydrogens of its
// own (of two bonded hydrogens the first folds into the second), when folding would take
// its neighbour's count past 255, with atomStereo when it tells apart the hydrogens of a
// stereocentre with fewer than three heavy neighbours by isotope, and with bondStereo
// when its neighbour has a stereo double bond and no single bond to a heavy atom (the
// hydrogen carries the double bond's direction mark).
void QZCanonFoldExplicitHydrogens(QZCanonRanking& state, bool isotopes, bool atomStereo, bool bondStereo);

}  // namespace QZChem
