#pragma once
// The mmCIF writer: a molecule with residue records as an mmCIF data block, a
// macromolecule (two or more residues) with `_atom_site` or a ligand as a chemical
// component, starting from the molecule's stored CIF header where it has one; and what
// the PDB writer asks of a stored header (its refresh, its PDB header records).

#include <cstdint>
#include <string>

#include "chem/cif/cif_options.h"

namespace QZChem {

class QZMolBase;
class qzmolostream;

// The data block name of the molecule: its title with " > " as "__DU__", blanks removed,
// "(" as "_" and ")" removed ("A > B (x)" gives "A__DU__B_x").
std::string QZMMCIFBlockName(const QZMolBase& mol);

// The mmCIF text of the molecule under the options: which groups of categories are made
// from the molecule and which are kept from the stored header (cif_options.h). Atom names
// that repeat within a residue (in one alternate location), and empty ones, are written
// as ids of their own (a name or element symbol and a number: "C", "C1"). False,
// with a Warning and no text, when the stored header does not parse ("Failed to read
// stored MMCIF data for %s, header data is potentially incomplete or corrupted: %s") or
// the text cannot be made ("Failed to write MMCIF data for %s: %s").
bool QZWriteMMCIFText(const QZMolBase& mol, std::string& text, const QZCIFOptions& options);
bool QZWriteMMCIFText(const QZMolBase& mol, std::string& text, std::size_t& length, const QZCIFOptions& options);

// Writes the mmCIF text to the stream's byte stream; bit 0x1 of the flavor turns on the
// first five options (entity, chem_comp, cell, symmetry, struct). False, after the
// Warning "Unable to write %s to a %s", when no text was made or the stream failed.
bool QZWriteMMCIFMolecule(qzmolostream& stream, const QZMolBase& mol, std::uint32_t flavor);

// Makes the molecule's stored header describe the molecule as it is: written as mmCIF
// under the options and read back without the atom sites, named after the title (every
// `entry_id` too), `_entity` rows by id; with -perceive_chem_comp the component tables
// lose `type_energy` and the `value_dist_*` columns but `value_dist`. The molecule's PDB
// data pairs go. False when the text could not be written (the header then stays as
// loaded and named after the title).
bool QZUpdateCIFMetadata(QZMolBase& mol, const QZCIFOptions& options);

// Adds the PDB header records made from the molecule's stored header as PDB data pairs
// (tag: a line's first six characters, value: the rest). False, adding nothing, when the
// header does not parse or gives no structure.
bool QZMMCIFHeaderToPDBData(QZMolBase& mol);

}  // namespace QZChem
