#include "chem/cif/mmcif_read.h"

#include <exception>
#include <string>
#include <vector>

#include "chem/cif/cif_metadata.h"
#include "chem/cif/internal/chem_comp.h"
#include "chem/model/cif_block.h"
#include "chem/model/mol.h"
#include "system/error_handler.h"
#include "system/string_split.h"

namespace QZChem {

bool QZReadChemCompBlock(qzmolistream& /*stream*/, QZMolBase& mol, const std::string& blockName,
                         const std::string& blockText) {
  QZSystem::QZGlobalErrorHandler.Debug("Reading datablock: %s", blockName.c_str());
  try {
    QZChemComp comp;
    if (!QZParseChemCompFile(blockText, comp)) {
      QZSystem::QZGlobalErrorHandler.Warning(
          "Content does not follow the expected form for a chemical component CIF file.");
      return false;
    }
    if (comp.name.empty()) {
      std::vector<std::string> pieces;
      QZSystem::QZSplitString(pieces, blockName, "_", true);
      comp.name = pieces.size() >= 2 ? pieces[1] : blockName;
    }
    if (!QZChemCompToMolecule(mol, comp)) return false;
    QZCIFMetadata header(blockText);
    header.RemoveCategory("_chem_comp_atom.");
    header.RemoveCategory("_chem_comp_bond.");
    QZSetCIFBlock(mol, header.ToText());
    return true;
  } catch (const std::exception& error) {
    QZSystem::QZGlobalErrorHandler.Warning(
        "Failed to parse Chem Comp file, header data is potentially incomplete or corrupted: %s", error.what());
  }
  return false;
}

}  // namespace QZChem
