#pragma once
// Chemical components on molecules: the bonds of components given to residues of an
// mmCIF model, and the molecule of a chemical-component file.

#include <vector>

#include "chem/cif/internal/chem_comp_records.h"
#include "chem/model/mol.h"
#include "chem/model/residue.h"

namespace QZChem {

// Bonds and orders of the residue's components (those whose name equals the residue's
// stored name) between the residue's atoms, matched by trimmed atom name and compatible
// alternate locations. Made bonds carry "__MMCIF_SPEC_BOND_FLAG__"; existing bonds only
// get the order; both atoms of every bond carry "__ChemComp_FLAG__". Bonds other than
// single, double and triple give the Warning "Incorrect bond type from input file." and
// are passed over. Of atoms that share a trimmed name and alternate location the first
// stands for all. The atoms come as a plain list: a set would test each one for presence,
// which is quadratic in the size of the residue.
void QZApplyChemCompBonds(QZMolBase& mol, const std::vector<QZAtomBase*>& atoms,
                          const std::vector<QZChemComp>& comps, const QZResidue& residue);

// Clears the molecule and builds the component in it: titled by its name, one atom per
// component atom (padded name, a residue named after the component, coordinates when the
// component has them, partial charge, and an integral charge as formal charge), one
// bond per component bond, marked "__MMCIF_SPEC_BOND_FLAG__" as the file's. A bond
// naming a missing atom gives the Warning "Bond between %s and %s is incorrect." and is
// skipped; an aromatic or delocalised bond stops the building at once. True when every
// bond was made.
bool QZChemCompToMolecule(QZMolBase& mol, const QZChemComp& comp);

}  // namespace QZChem
