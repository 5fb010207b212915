#include "chem/model/pdb_atom_predicates.h"

#include "chem/model/pdb_names.h"
#include "chem/model/residue.h"

namespace QZChem {

namespace {
constexpr unsigned kAlphaCarbonIndex = 2;  // " CA "
}

bool QZIsCAlpha::operator()(const QZAtomBase& atom) const {
  return atom.IsCarbon() && QZHasResidue(atom) && QZGetPDBAtomIndex(atom) == kAlphaCarbonIndex;
}

}  // namespace QZChem
