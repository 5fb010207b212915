#pragma once
// The one CIF parser of the library, for the two gemmi units: gemmi_read.cpp parses,
// gemmi_write.cpp asks it for the documents it needs (the stored header of a molecule),
// so that gemmi's grammar is compiled once.

#include <string>

namespace gemmi::cif {
struct Block;
struct Document;
}  // namespace gemmi::cif

namespace QZChem {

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

}  // namespace QZChem
