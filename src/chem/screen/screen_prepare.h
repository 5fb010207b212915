#pragma once
// Preparing a molecule for screening, so that its screen does not depend on how it was
// written: with or without hydrogen atoms, with or without perceived rings, aromaticity
// and stereo. The creators run QZScreenSuppressHydrogens, then QZScreenPerceiveMolecule,
// on the molecule they are given: both change it.

namespace QZChem {

class QZMolBase;
class QZQMolBase;

// Folds every hydrogen atom into implicit counts: first as QZMakeHydrogensImplicit does
// with nothing kept, then each hydrogen left adds one to the count of every neighbour
// (a bridging hydrogen counts for both ends, a lone one counts for none) and is deleted.
void QZScreenSuppressHydrogens(QZMolBase& mol);

// The perception QZPrepareSearch (chem/search/prepare_search.h) gives a search target.
bool QZScreenPerceiveMolecule(QZMolBase& mol);

// QZHasMDLAtomParityData (chem/search/prepare_search.h).
bool QZScreenHasStereoParityData(const QZMolBase& mol);

// The preparation of a molecule that every screen creator runs: hydrogens suppressed,
// then the perception above. Always true.
bool QZScreenPrepareMolecule(QZMolBase& mol);

// The preparation of a query graph that every screen creator ends with: the element
// (non-zero), aromatic flag and bond order each expression fixes are copied onto its atom
// or bond (values left open stay as they are), then the ring flags are perceived. The
// screens' query counts and pattern matches read these values. Always true.
bool QZScreenPrepareQueryGraph(QZQMolBase& query);

// QZScreenPrepareQueryGraph with what the bonds fix about their atoms in every molecule
// QZScreenPrepareMolecule prepared, whose aromatic flags mark whole aromatic rings of atoms
// with at most three neighbours (hydrogens counted): a bond fixed aromatic (":") makes both
// its atoms aromatic, and atoms and bonds fixed aromatic lie on rings, even where the query
// draws no ring ("[#7]:[#6]:[#6]" is a ring nitrogen); an atom on two bonds fixed not
// aromatic, or on four bonds, is aliphatic. Atoms that leave their aromaticity open first
// get the test they are fixed to; after the graph's own rings are perceived, atoms and
// bonds fixed aromatic are marked ring members. Always true.
bool QZScreenPrepareAromaticQueryGraph(QZQMolBase& query);

}  // namespace QZChem
