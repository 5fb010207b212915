#pragma once
// The binary formats (codes 14 and 25) in the molecule streams: records read and written
// with the stream's handler.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class QZMCMolBase;
class qzmolistream;
class qzmolostream;

// The format table's reader: one graph-molecule record into mol; a multi-conformer
// record gives its first conformer as mol and queues one molecule per further
// conformer, each with its conformer's data and title and the record's start as offset.
// A record that fails gives "Error reading from QZBinary v2, return value was "%s"" and
// false (mol then holds what the record's first conformer got, if anything).
bool QZReadBinaryGraphMol(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
// The format table's writer: a graph-molecule record, or a multi-conformer record for a
// multi-conformer molecule.
bool QZWriteBinaryGraphMol(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

// Whole multi-conformer records into mol, skipping records that fail (each warned about
// and counted on the stream) or hold no atoms: false at the end of the input.
bool QZReadBinaryMCRecords(qzmolistream& in, QZMCMolBase& mol);
// One multi-conformer record, its rotor-offset reference coordinates in the conformers'
// precision for the write: 0, or 13 when the writer or the stream failed.
unsigned QZWriteBinaryMCMol(qzmolostream& out, QZMCMolBase& mol);

enum class QZBinaryConstWrite { Written, Failed, NeedsCopy };
// The same for a molecule that must not change: NeedsCopy when its rotor-offset reference
// coordinates are not in its conformers' precision, Failed for an invalid converter.
QZBinaryConstWrite QZWriteBinaryConstMCMol(qzmolostream& out, const QZMCMolBase& mol);

}  // namespace QZChem
