// The mmCIF header support offers itself to the PDB writer below it (chem/formats): PDB
// header records from a stored mmCIF header, and the refresh of that header after the
// writer renamed residues or chains.

#include "chem/cif/cif_options.h"
#include "chem/cif/mmcif_write.h"
#include "chem/formats/pdb_writer.h"

namespace QZChem {

namespace {

// The refresh the PDB writer asks for: entities and components made from the molecule.
bool RefreshForPDB(QZMolBase& mol) {
  QZCIFOptions options;
  for (QZCIFOptions::Slot slot : {QZCIFOptions::PerceiveEntity, QZCIFOptions::PerceiveChemComp})
    if (QZSystem::QZBoolParameter* on = options.GetSwitch(slot)) on->SetValue(true);
  return QZUpdateCIFMetadata(mol, options);
}

[[maybe_unused]] const bool kRegistered = [] {
  QZSetPDBWriterCIFSupport(&QZMMCIFHeaderToPDBData, &RefreshForPDB);
  return true;
}();

}  // namespace

}  // namespace QZChem
