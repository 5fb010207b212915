// Residue perception and PDB hydrogen naming offer themselves to the lower layers that
// call them (residue queries of the molecule model, hydrogens made explicit).

#include "chem/model/residue_atoms.h"
#include "chem/perceive/hydrogen_conversion.h"
#include "chem/residue/pdb_hydrogen_names.h"
#include "chem/residue/perceive_residues.h"

namespace QZChem {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
  QZSetResiduePerceiver(&QZPerceiveResidues);
  QZSetHydrogenNamer(&QZSetPDBHydrogenNames);
  return true;
}();

}  // namespace

}  // namespace QZChem
