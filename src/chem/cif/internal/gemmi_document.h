#pragma once
// What the sources that include gemmi share of its document: the one reading of CIF text
// into gemmi's document (gemmi_read.cpp), so that gemmi's grammar with its own actions is
// compiled once, the one writing of a block as text, and the steps on a document's block
// that more than one reader runs. Only those sources include this header.

#include <cstddef>
#include <string>
#include <vector>

namespace gemmi {
struct Structure;
namespace cif {
struct Block;
struct Document;
}  // namespace cif
}  // namespace gemmi

namespace QZChem {

struct QZChemComp;

// The document of the text (source name "string"); throws std::exception for text that
// is not CIF.
gemmi::cif::Document QZReadCIFDocument(const std::string& text);

// gemmi reads integer fields (sequence numbers, serials, charges, counts, the ranges of
// operation expressions) into an int without a range check, so a longer run of digits
// overflows inside it. Call before a structure is built from the block: throws
// std::runtime_error naming the first value of such a field whose integer lies outside
// the int range, or an operation expression whose ranges stand for more than 100,000
// operations (gemmi would list them all). Other fields (coordinates, resolutions) are not
// looked at.
void QZCheckMMCIFIntegerRange(const gemmi::cif::Block& block);
// QZCheckMMCIFIntegerRange for a block whose item at the given position had its values
// checked as they were read: its error, if any, is thrown in its place.
void CheckIntegerRange(const gemmi::cif::Block& block, std::size_t checkedItem, const std::string& checkedError);

// The block as CIF text as gemmi's writer gives it (Pdbx style: pairs for single-row
// categories, "#" between categories), with the atom sites of the structure in the
// places of the placeholders (none without a structure). In gemmi_write.cpp.
std::string BlockText(const gemmi::cif::Block& block, const gemmi::Structure* st, std::size_t expectedSize);

// The components of an mmCIF block's `_chem_comp_atom` and `_chem_comp_bond` tables.
// The bond table counts only with all of its columns, `pdbx_stereo_config` included.
void ReadMMCIFChemComps(gemmi::cif::Block& block, std::vector<QZChemComp>& comps);

}  // namespace QZChem
