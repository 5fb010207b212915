#pragma once
// Which kinds of per-atom data a molecule's atoms hold, found in one walk over the atoms
// and shared by the writers of one molecule record, so that each writer with nothing to
// write can say so without walking the atoms itself. A clear flag means no atom holds
// an item of that kind; a set one only that some atom does.

#include "chem/model/mol.h"

namespace QZChem {

struct QZBAtomDataKinds {
  bool names = false;
  bool types = false;
  bool intTypes = false;
  bool partialCharges = false;
  bool radii = false;
  bool residues = false;
};

// The kinds of mol's atom data. Inside a collecting write the answer is kept for the
// rest of that write (the molecule does not change while it is written); elsewhere it
// is worked out afresh on each call.
const QZBAtomDataKinds& QZBAtomDataKindsOf(const QZMolBase& mol);

}  // namespace QZChem
