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

// An mmCIF data block: each model becomes a molecule whose atoms carry their residue
// records (and ANISOU data). The first model fills the molecule, with the block text
// appended to its stored CIF header, and gets the bonds of `_struct_conn` connections
// (through QZFormLinkBond), of the block's component tables, and amide bonds between N
// and C atoms of consecutive residue numbers closer than 1.5 angstroms (not of two
// different alternate locations; atoms piled up beyond any structure get none, with a
// Warning); its atoms whose charges the file gives, and its component bonds, carry the
// marks of stated_data.h. Later models wait in the stream's pending-molecule queue,
// without header, bonds or marks (a model none of whose atoms is read is left out). Atoms of alternate locations other than none, blank,
// 'A' and '!' are read only with bit 0x40 of the flavor. False, with a Warning, for text
// that is not CIF ("Failed to parse MMCIF file, header data is potentially incomplete or
// corrupted: %s") or that holds no model ("Failed to parse MMCIF file, file is
// potentially incomplete or corrupted: %s").
bool QZReadMMCIFBlock(qzmolistream& stream, QZMolBase& mol, const std::string& blockName,
                      const std::string& blockText, unsigned flavor);

// Whether two models hold the same atoms, so that one can be a conformer of the other:
// as many atoms, and atom by atom in order the same element, atom name, chain, residue
// (name, number, insertion code) and alternate location.
bool QZSameModelAtoms(const QZMolBase& a, const QZMolBase& b);

}  // namespace QZChem
