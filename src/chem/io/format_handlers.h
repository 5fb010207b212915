#pragma once
// The table of format handlers: per format code the function that reads one record and
// the function that writes one. The reading and writing dispatch (read_molecule.h,
// write_molecule.h) calls them. Registering a format (format_descriptor.h) puts its
// descriptor's pair here; QZSetFormatHandlers replaces a pair without touching the rest
// of the descriptor.
//
// A reader gets the stream, an empty molecule and the stream's flavor for the format;
// it reads one record and runs the steps its flavor asks for after a read, reports
// problems as warnings and answers whether it read a molecule. A reader that fails
// must still consume the record it could not read, or the dispatch gives up.
//
// A writer gets the stream, the molecule prepared by the dispatch (the conformer to
// write active, its title and data in place) and the flavor; it prepares what its
// flavor asks for, writes one record and answers whether it did. Writers end lines with
// '\n' and leave flushing to the dispatch, which flushes once per record. For the
// formats that write a whole molecule (QZMultiWrite::Whole) the writer may get the whole
// molecule once.
//
// Entries are read without a lock: register at start-up, before molecules are read or
// written on other threads.

#include <cstdint>

namespace QZChem {

class QZMolBase;
class qzmolistream;
class qzmolostream;

using QZMolReaderFn = bool (*)(qzmolistream& in, QZMolBase& mol, std::uint32_t flavor);
using QZMolWriterFn = bool (*)(qzmolostream& out, QZMolBase& mol, std::uint32_t flavor);

struct QZFormatHandlers {
  QZMolReaderFn read = nullptr;   // null: the format cannot be read yet
  QZMolWriterFn write = nullptr;  // null: the format cannot be written yet
};

// The entry of a code (an empty one for codes of 28 or more).
QZFormatHandlers QZGetFormatHandlers(unsigned format);
// Replaces the entry of a code below 28 and answers the entry it replaced; a larger code
// changes nothing and answers an empty entry.
QZFormatHandlers QZSetFormatHandlers(unsigned format, QZFormatHandlers handlers);

}  // namespace QZChem
