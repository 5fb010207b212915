#pragma once
// The query-molecule factory. Only implementation type 1 exists (the query molecule of
// query_mol_tmplt.h); any other type warns "nonexistent QZQMolBase type requested" and
// gives type 1. The caller owns the result.

#include "chem/model/mol.h"

namespace QZChem {

class QZQMolBase;

// A new empty query molecule.
QZQMolBase* QZNewQueryMol(unsigned type);
// A new query molecule copied from the source (generic data, live atoms and bonds,
// coordinates and groups), without expressions.
QZQMolBase* QZNewQueryMolCopy(const QZMolBase& source, unsigned type);

}  // namespace QZChem
