#pragma once
// The atoms of one residue, found over the bonds of its molecule. Residues are the
// QZResidue records on the atoms (residue.h); two atoms belong to one residue when
// QZSameResidue says so.

#include <cstdint>
#include <vector>

#include "chem/model/atom.h"

namespace QZChem {

// Flag word of QZGetResidueAtomsImpl.
namespace QZResidueAtomsFlags {
enum : unsigned {
  Connected = 0x2,  // only the atoms connected to the start atom (flood fill over bonds)
  Perceived = 0x4,  // residues have already been perceived
};
}  // namespace QZResidueAtomsFlags

// The atoms of the start atom's residue that can be reached from it over bonds through
// atoms of that residue, breadth first from the start (which comes first); atoms of the
// residue reached only through another residue are left out. False, with an empty
// vector, when nothing was found (or, after the warning "QZFloodFillResidue: could not
// create temporary array", when the visited flags could not be allocated).
bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out);
// The same with the caller's visited flags, for many fills in a row: one byte per atom
// index of the start atom's molecule, all 0, and all 0 again afterwards.
bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out, std::vector<std::uint8_t>& visited);

// The atoms of the atom's residue, a new iterator owned by the caller. Only the
// connected form with perceived residues (flags Connected | Perceived, 6) is built
// here: it answers QZFloodFillResidue from the atom. Other flags are reported as the
// warning "QZGetResidueAtomsImpl: flags %u need residue perception" and answer an empty
// iterator.
QZAtomIter* QZGetResidueAtomsImpl(QZAtomBase& atom, unsigned flags);

}  // namespace QZChem
