#pragma once
// The atoms of one residue and the distinct residues of a molecule. Residues are the
// QZResidue records on the atoms (residue.h); two atoms belong to one residue when
// QZSameResidue says so.

#include <vector>

#include "chem/model/atom.h"
#include "system/iterator.h"

namespace QZChem {

class QZMolBase;
class QZResidue;

// Flag word of QZGetResidueAtomsImpl.
namespace QZResidueAtomsFlags {
enum : unsigned {
  Connected = 0x2,  // only the atoms connected to the start atom (flood fill over bonds)
  Perceived = 0x4,  // residues have already been perceived
};
}  // namespace QZResidueAtomsFlags

// Residue perception lives above the molecule model: it registers itself here when the
// library loads, for the queries below that perceive first. (mol, keep mask)
using QZResiduePerceiver = void (*)(QZMolBase&, unsigned);
void QZSetResiduePerceiver(QZResiduePerceiver perceiver);

// The atoms of the start atom's residue that can be reached from it over bonds through
// atoms of that residue, breadth first from the start (which comes first); atoms of the
// residue reached only through another residue are left out. False, with an empty
// vector, when nothing was found (or, after the warning "QZFloodFillResidue: could not
// create temporary array", when the visited flags could not be allocated).
bool QZFloodFillResidue(QZAtomBase& start, std::vector<QZAtomBase*>& out);

// The atoms of a residue, a new iterator owned by the caller.
// Molecule forms: the atoms whose residue is the given one, in molecule order; with
// Connected, the flood fill from the first of them. Atom forms: the atoms of the atom's
// residue; with Connected, the flood fill from the atom.
// Without Perceived the const forms warn "Const molecule passed to QZGetResidueAtomsImpl
// must have perceived residues." and answer from the residue data present; the others
// perceive residues first (keep mask 0xFFF), and the atom form then asks for the residue
// perceived for the atom.
QZAtomIter* QZGetResidueAtomsImpl(const QZMolBase& mol, const QZResidue& residue, unsigned flags);
QZAtomIter* QZGetResidueAtomsImpl(const QZAtomBase& atom, unsigned flags);
QZAtomIter* QZGetResidueAtomsImpl(QZMolBase& mol, const QZResidue& residue, unsigned flags);
QZAtomIter* QZGetResidueAtomsImpl(QZAtomBase& atom, unsigned flags);

// The distinct residues of the atoms that carry residue data, sorted by QZResidueLess; a
// new iterator owned by the caller (empty without residue data).
QZSystem::QZIterBase<QZResidue>* QZGetResidues(const QZMolBase& mol);

}  // namespace QZChem
