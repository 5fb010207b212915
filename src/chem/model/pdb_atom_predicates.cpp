#include "chem/model/pdb_atom_predicates.h"

#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"

namespace QZChem {

namespace {
constexpr unsigned kAlphaCarbonIndex = 2;  // " CA "
}

bool QZIsCAlpha::operator()(const QZAtomBase& atom) const {
  // The name first: most carbons are not named " CA ", and the residue item lies after
  // the name among the atom's data.
  return atom.IsCarbon() && QZGetPDBAtomIndex(atom) == kAlphaCarbonIndex && QZHasResidue(atom);
}

}  // namespace QZChem
