#pragma once
// Readers of macromolecular CIF data blocks, each given one block's name and text.

#include <string>

namespace QZChem {

class QZMolBase;
class qzmolistream;

// A chemical-component block (one data block with `_chem_comp_atom` and `_chem_comp_bond`
// tables, no atom sites): the molecule of the component, titled by its name (the block
// name without a leading "comp_"), with the block but its atom and bond tables as the
// stored CIF header. False, with a Warning, for text of another form, text that is not
// CIF, or a bond naming a missing atom; false without a message when a bond is aromatic
// or delocalised. The molecule keeps what was built before a failure.
bool QZReadChemCompBlock(qzmolistream& stream, QZMolBase& mol, const std::string& blockName,
                         const std::string& blockText);

}  // namespace QZChem
