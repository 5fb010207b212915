#pragma once
// The entries of the format table for binary records (codes 14 and 25) as far as graph
// molecules go: one "QZMolBase" record per molecule, read and written with a handler
// that every registered initialiser has filled.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

// Reads the next record, which must be a graph molecule's; any other record is skipped
// with a warning and gives false, as does a record that fails.
bool QZReadBinaryGraphMol(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
// Writes the molecule as one graph-molecule record (a multi-conformer molecule as its
// active conformer).
bool QZWriteBinaryGraphMol(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

}  // namespace QZChem
