#pragma once
// PDB atom order: residue by residue in residue order (QZResidueLess), and inside a
// residue non-hetero atoms first, heavy atoms before hydrogens, then the standard order of
// atom names, then alternate location. Atoms without a residue go last, heavy atoms before
// hydrogens, each in their previous order. Writers of residue formats and residue
// perception put atoms in this order.

#include <string_view>

namespace QZChem {

class QZAtomBase;
class QZMolBase;

// Reorders the molecule's atoms into PDB order with a stable sort; true.
bool QZOrderAtomsByResidue(QZMolBase& mol);

// True when atom a goes before atom b.
bool QZAtomResidueLess(const QZAtomBase& a, const QZAtomBase& b);

// Order of two atom names inside a residue of the given name: negative when a goes first,
// positive when it goes after, 0 when no order is defined. Names count as four characters
// (cut, or padded with blanks on the right).
int QZComparePDBAtomNames(std::string_view residueName, std::string_view a, std::string_view b);

}  // namespace QZChem
