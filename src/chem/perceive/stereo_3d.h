#pragma once
// Tetrahedral atom stereo and cis/trans bond stereo from coordinates. Both store their
// answers on the atoms and double bonds that chirality perception marks (chirality.h),
// which they run first, and set the molecule's perceived flag (4 atoms, 8 bonds) before
// the work: a second call does nothing until the coordinates or the structure change.

#include <cstdint>
#include <vector>

namespace QZChem {

class QZMolBase;

// Every marked atom and every atom that QZGetRingStereoAtoms lists (cis/trans across a
// ring) with three or four neighbours gets its configuration from the signed torsion of
// its neighbours, ordered heavy atoms first, then hydrogens, each by index: the first
// three decide unless they lie almost in one plane with the centre (165 degrees or more,
// or 15 or less), in which case a heavy fourth decides. Every other atom loses its atom
// stereo.
// A centre that neither decides is flat: its stereo is cleared and, unless it is a
// nitrogen that inverts or is conjugated, a warning names it and the answer is false
// (the other atoms are still done). False at once, changing nothing, unless the
// molecule's dimension is 3.
bool QZ3DToAtomStereo(QZMolBase& mol);

// The atoms that can carry tetrahedral stereo, by atom index (GetMaxAtomIdx entries):
// those chirality perception marks and those QZGetRingStereoAtoms lists. Perceives
// chirality first when it is not perceived.
std::vector<bool> QZAtomStereoCentres(QZMolBase& mol);

// Every double bond that the mask selects (null: every bond; otherwise a bond whose
// index lies inside the mask and whose byte is not zero) loses its bond stereo; a marked
// one then gets cis (torsion below 30 degrees) or trans (above 150) relative to the first
// neighbour of each end that is not collinear with the bond. Chirality perception runs
// only when the mask selects a bond of order 2: without one nothing can be marked, and
// the ranking it needs is left undone. Works on 2D coordinates as well; false only for a
// molecule of dimension 0.
bool QZ3DToBondStereo(QZMolBase& mol, const std::vector<std::uint8_t>* mask = nullptr);

}  // namespace QZChem
