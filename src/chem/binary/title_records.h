#pragma once
// Titles of molecule records without reading the molecules.
//
// The title handler reads from a graph or multi-conformer molecule record only what its
// title needs: the molecule's title and the title of the conformer that the coordinate
// record names as active. The Cartesian records state it before their data; for the
// torsion records, which state it after their data, it is the first conformer. Every
// other record of both molecule chains is skipped unread, and the molecule read into gets
// at most one conformer, whatever counts the records claim. Records of no chain are kept
// as usual.

#include <string>

#include "chem/binary/io_handler.h"

namespace QZChem {

// Built once on first use, then only read, by any number of threads.
const QZBinaryIOHandler& QZBTitleHandler();

// The title of one whole record (tag, length and payload) as GetTitle of the molecule read
// from it gives it: the molecule's own title, else its active conformer's. Empty when
// the record cannot be read.
std::string QZBRecordTitle(const std::string& record);

}  // namespace QZChem
